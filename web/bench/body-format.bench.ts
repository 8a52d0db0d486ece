// @vitest-environment jsdom
// Writing and reading a long note body: a 200 KB document shaped like a real
// note (mostly paragraphs with marks and links, headings, lists, quotes, code,
// tables and pictures, a few charts, shapes and diagrams).
// Run from web/: npx vitest bench --run bench/body-format.bench.ts
//
// Besides tinybench's wall-clock figures it prints the median processor time
// of each operation, which a busy machine disturbs much less.
import { bench, describe } from 'vitest'
import { medianCpuMs } from './cpuTime'
import { parseBody } from '../src/body/markdown-reader'
import { serializeBody } from '../src/body/markdown-writer'
import { BodyGenerator } from '../src/body/random-body'

const TARGET_BYTES = 200 * 1024

function longNote(): ReturnType<BodyGenerator['document']> {
  let blocks = 1000
  for (;;) {
    const doc = new BodyGenerator(2024, undefined, 'prose').document(blocks)
    const size = new TextEncoder().encode(serializeBody(doc)).length
    if (size >= TARGET_BYTES && size < TARGET_BYTES * 1.05) return doc
    blocks = Math.max(1, Math.round((blocks * TARGET_BYTES * 1.02) / size))
  }
}

const doc = longNote()
const markdown = serializeBody(doc)
const kinds = new Map<string, number>()
doc.forEach((node) => kinds.set(node.type.name, (kinds.get(node.type.name) ?? 0) + 1))
console.log(
  `body: ${(new TextEncoder().encode(markdown).length / 1024).toFixed(1)} KB of Markdown, ${doc.childCount} top-level blocks:`,
  JSON.stringify(Object.fromEntries(kinds)),
)
console.log(`median processor time: serialise ${medianCpuMs(() => serializeBody(doc), 25).toFixed(1)} ms, parse ${medianCpuMs(() => parseBody(markdown), 25).toFixed(1)} ms`)

describe('a 200 KB note body', () => {
  bench('serialise (document → Markdown)', () => {
    serializeBody(doc)
  }, { iterations: 30, warmupIterations: 5 })

  bench('parse (Markdown → document)', () => {
    parseBody(markdown)
  }, { iterations: 30, warmupIterations: 5 })
})
