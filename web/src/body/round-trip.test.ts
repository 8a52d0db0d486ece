// @vitest-environment jsdom
import { describe, expect, test } from 'vitest'
import { parseBody } from './markdown-reader'
import { serializeBody } from './markdown-writer'
import { BodyGenerator, Random } from './random-body'

const CORPUS = 1500

/** The first place where two JSON values differ, as a path and the two values. */
function firstDifference(a: unknown, b: unknown, path = '$'): string | null {
  if (typeof a !== typeof b || Array.isArray(a) !== Array.isArray(b) || a === null || b === null || typeof a !== 'object') {
    return JSON.stringify(a) === JSON.stringify(b) ? null : `${path}: ${JSON.stringify(a)} ≠ ${JSON.stringify(b)}`
  }
  const ra = a as Record<string, unknown>
  const rb = b as Record<string, unknown>
  for (const key of new Set([...Object.keys(ra), ...Object.keys(rb)])) {
    const found = firstDifference(ra[key], rb[key], `${path}.${key}`)
    if (found) return found
  }
  return null
}

describe('round trip over a generated corpus', () => {
  test(`parse(serialize(doc)) equals doc for ${CORPUS} seeded documents`, () => {
    const failures: string[] = []
    for (let seed = 1; seed <= CORPUS && failures.length < 3; seed++) {
      const doc = new BodyGenerator(seed).document()
      const markdown = serializeBody(doc)
      const back = parseBody(markdown)
      if (!back.eq(doc)) {
        failures.push(`seed ${seed}: ${firstDifference(doc.toJSON(), back.toJSON())}\n${markdown}`)
      } else if (serializeBody(back) !== markdown) {
        failures.push(`seed ${seed}: the second write differs`)
      }
    }
    expect(failures).toEqual([])
  }, 120_000)
})

/** Markdown as people and other programs write it: random lines of block and inline syntax. */
const LINE_STARTS = ['', '', '', '# ', '### ', '- ', '* ', '+ ', '1. ', '3) ', '> ', '>> ', '  ', '    ', '- [ ] ', '- [x] ', '|', '\t']
const FRAGMENTS = [
  'word', 'two words', '*em*', '**strong**', '***both***', '_under_', '__dunder__', '~~gone~~', '`code`', '``a`b``',
  '[link](https://a.org)', '[note](duzarer://n1)', '<https://b.org>', 'https://c.org/x', '![pic](assets/p.png "120|15")',
  '<u>u</u>', '<mark>m</mark>', '<span style="color: #dc2626">red</span>', '<b>bold tag</b>', '<br>', '&amp;', '&emsp;',
  '&#32;', '\\*', '<', '>', '&', '|', ' | ', '\\', '😀', '日本', 'a_b', '  ', '*', '**', '~', '[', ']', '(', ')', '=',
  '<div data-shape="pill"><p>in a shape</p></div>', '<p></p>', '<!-- note -->', '<script>x()</script>',
]
const WHOLE_LINES = ['', '', '---', '***', '===', '```', '```js', '~~~', '| a | b |', '| --- | --- |', '<table><tr><td>x</td></tr></table>']

function randomMarkdown(rng: Random): string {
  const lines: string[] = []
  const count = rng.int(1, 14)
  for (let i = 0; i < count; i++) {
    if (rng.chance(0.2)) {
      lines.push(rng.pick(WHOLE_LINES))
      continue
    }
    let line = rng.pick(LINE_STARTS)
    const parts = rng.int(1, 4)
    for (let j = 0; j < parts; j++) line += (j && rng.chance(0.6) ? ' ' : '') + rng.pick(FRAGMENTS)
    lines.push(line)
  }
  return lines.join('\n')
}

const FOREIGN = 1500

describe('Markdown written elsewhere', () => {
  test(`is stable after one pass for ${FOREIGN} seeded texts`, () => {
    const rng = new Random(99)
    const failures: string[] = []
    for (let i = 0; i < FOREIGN && failures.length < 3; i++) {
      const source = randomMarkdown(rng)
      const first = parseBody(source)
      const written = serializeBody(first)
      const again = parseBody(written)
      if (!again.eq(first)) {
        failures.push(`text ${i}: ${firstDifference(first.toJSON(), again.toJSON())}\n--- source ---\n${source}\n--- written ---\n${written}`)
      } else if (serializeBody(again) !== written) {
        failures.push(`text ${i}: the second write differs\n${source}`)
      }
    }
    expect(failures).toEqual([])
  }, 120_000)
})
