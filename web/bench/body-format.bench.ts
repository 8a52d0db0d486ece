// @vitest-environment jsdom
// Writing and reading a long note body: a 200 KB document shaped like a real
// note (mostly paragraphs with marks and links, headings, lists, quotes, code,
// tables and pictures, a few charts, shapes and diagrams).
// Run from web/: npx vitest bench --run bench/body-format.bench.ts
import { bench, describe } from 'vitest'
import { parseBody } from '../src/body/markdown-reader'
import { serializeBody } from '../src/body/markdown-writer'
import { BodyGenerator } from '../src/body/random-body'

const TARGET_BYTES = 200 * 1024

function longNote(): ReturnType<BodyGenerator['document']> {
  const generator = new BodyGenerator(2024, undefined, 'prose')
  let blocks = 1000
  for (;;) {
    const doc = generator.document(blocks)
    const size = new TextEncoder().encode(serializeBody(doc)).length
    if (size >= TARGET_BYTES) return doc
    blocks = Math.ceil((blocks * TARGET_BYTES) / size) + 20
  }
}

const doc = longNote()
const markdown = serializeBody(doc)
const kinds = new Map<string, number>()
doc.forEach((node) => kinds.set(node.type.name, (kinds.get(node.type.name) ?? 0) + 1))
console.log(
  `body: ${(new TextEncoder().encode(markdown).length / 1024).toFixed(1)} KB of Markdown, ${doc.childCount} top-level blocks:`,
  Object.fromEntries(kinds),
)

describe('a 200 KB note body', () => {
  bench('serialise (document → Markdown)', () => {
    serializeBody(doc)
  }, { iterations: 30, warmupIterations: 5 })

  bench('parse (Markdown → document)', () => {
    parseBody(markdown)
  }, { iterations: 30, warmupIterations: 5 })
})
