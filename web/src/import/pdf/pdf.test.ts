// The PDF importer's page logic on positioned text and drawing operations; the engine itself
// runs in the browser tests.

import { describe, expect, test } from 'vitest'
import { parseBody } from '../../body'
import { cleanBoxes, imageBoxesOf, type DrawOp } from './boxes'
import { columnLayout } from './columns'
import { fingerprint, fnv1a, mixHash } from './fingerprint'
import { looksLikeText, titleFromPdfName } from './recognition'
import { buildBlocks, buildLines, type Fragment } from './layout'
import { writePage, type PageBlock } from './write'

const bytes = (text: string) => new TextEncoder().encode(text)

test('fingerprints on known vectors', () => {
  expect(fnv1a(bytes(''))).toBe(2166136261)
  expect(fnv1a(bytes('a'))).toBe(3826002220)
  expect(fnv1a(bytes('foobar'))).toBe(3214735720)
  expect(mixHash(bytes(''))).toBe(16777619)
  expect(mixHash(bytes('a'))).toBe(4219949308)
  expect(mixHash(bytes('foobar'))).toBe(4264160657)
  const all = Uint8Array.from({ length: 256 }, (_, i) => i)
  expect(fingerprint(all)).toBe('256:2426689733:40684967')
})

test('titles of PDFs', () => {
  expect(titleFromPdfName('#Report$.pdf')).toBe('Report')
  expect(titleFromPdfName('notes.PDF')).toBe('notes')
  expect(titleFromPdfName('$.pdf')).toBe('Imported PDF')
})

test('recognised text counts as text only when it reads as words', () => {
  const line = (text: string) => ({ text, x: 0, y: 0, width: 1, height: 1 })
  expect(looksLikeText([line('Quarterly sales by region')])).toBe(true)
  expect(looksLikeText([line('| / - ~ . ,'), line('ab')])).toBe(false)
  expect(looksLikeText([line('x1 y2')])).toBe(false)
})

// ---- text ----

let x = 0
/** Fragments of one line, left to right, each word 5 units per character. */
function words(base: number, size: number, ...parts: (string | { text: string; bold?: boolean; italic?: boolean; gap?: number })[]): Fragment[] {
  x = 72
  return parts.map((part) => {
    const p = typeof part === 'string' ? { text: part } : part
    x += p.gap ?? 0
    const fragment = { text: p.text, x, base, width: p.text.length * 5, size, bold: !!p.bold, italic: !!p.italic }
    x += fragment.width
    return fragment
  })
}

function markdown(fragments: Fragment[], bodySize = 11): string {
  return writePage(buildBlocks(buildLines(fragments), true), bodySize)
}

describe('page text', () => {
  test('a 24 pt title over 11 pt text is a level-1 heading', () => {
    expect(markdown([...words(80, 24, 'Annual report'), ...words(110, 11, 'The body text.')])).toBe('# Annual report\n\nThe body text.')
  })

  test('numbered and bulleted lines are list items; a letter is not', () => {
    const page = [...words(100, 11, '1) First'), ...words(114, 11, '2) Second'), ...words(140, 11, 'a) First'), ...words(170, 11, '• Dot')]
    expect(markdown(page)).toBe('1. First\n2. Second\n\na) First\n\n- Dot')
  })

  test('a list item takes its hanging lines; a line back at the margin is a new paragraph', () => {
    const page = [...words(100, 11, { text: '3. Number three', gap: 24 }), ...words(114, 11, { text: 'goes on here', gap: 42 }), ...words(128, 11, 'After the list')]
    expect(markdown(page)).toBe('3. Number three goes on here\n\nAfter the list')
  })

  test('a word hyphenated across lines is joined; other lines are joined with a space', () => {
    const page = [...words(100, 11, 'the inter-'), ...words(114, 11, 'national trade'), ...words(128, 11, 'goes on')]
    expect(markdown(page)).toBe('the international trade goes on')
  })

  test('bold and italic fonts become emphasis; block starters and Markdown characters are escaped', () => {
    const page = [...words(100, 11, { text: '# not ' }, { text: 'bold', bold: true }, { text: ' and ' }, { text: 'it_alic', italic: true })]
    expect(markdown(page)).toBe('\\# not **bold** and *it\\_alic*')
  })

  test('far-apart base lines, size changes and list markers start new blocks', () => {
    const page = [...words(100, 11, 'One'), ...words(113, 11, 'same block'), ...words(160, 11, 'Two'), ...words(174, 16, 'Bigger')]
    const blocks = buildBlocks(buildLines(page), true)
    expect(blocks.map((b) => b.kind === 'text' && b.lines.length)).toEqual([2, 1, 1])
  })

  test('fragments on one base line with wide gaps become cells, and aligned rows a table', () => {
    const row = (base: number, a: string, b: string, c: string) => words(base, 10, a, { text: b, gap: 40 }, { text: c, gap: 40 })
    const page = [...row(100, 'Name', 'Qty', 'Price'), ...row(114, 'Pens', '12', '1.20'), ...row(128, 'Ink', '3', '9.99'), ...words(170, 10, 'After the table.')]
    const md = markdown(page)
    expect(md).toBe('| Name | Qty | Price |\n| --- | --- | --- |\n| Pens | 12 | 1.20 |\n| Ink | 3 | 9.99 |\n\nAfter the table.')
    expect(parseBody(md).firstChild?.type.name).toBe('table')
  })

  test('two columns of long prose are not a table', () => {
    const long = 'a sentence that is clearly longer than forty-five characters'
    const page = [...words(100, 10, long, { text: long, gap: 30 }), ...words(114, 10, long, { text: long, gap: 30 })]
    expect(markdown(page)).not.toContain('|')
  })

  test('figure text is a quotation under its picture; list items stay on adjacent lines', () => {
    const inside = buildBlocks(buildLines([...words(100, 11, 'Caption'), ...words(140, 11, '- one'), ...words(154, 11, '- two')]), false)
    const blocks: PageBlock[] = [{ kind: 'image', markdown: '![](assets/pdf-images/f.png "200")', top: 0, text: inside }]
    expect(writePage(blocks, 11)).toBe('![](assets/pdf-images/f.png "200")\n\n> Caption\n>\n> - one\n> - two')
  })
})

describe('two columns', () => {
  const prose = 'words of a long line of prose in its column'
  const frag = (text: string, x: number, base: number): Fragment => ({ text, x, base, width: 220, size: 10, bold: false, italic: false })

  test('a page in two columns is read down the left column, then the right one, below a title across both', () => {
    const page = [frag('A title that runs across the whole page width', 150, 60)]
    for (let i = 0; i < 8; i++) page.push(frag(`L${i} ${prose}`, 72, 100 + i * 12), frag(`R${i} ${prose}`, 310, 100 + i * 12))
    const layout = columnLayout(page, 600)!
    const order = layout.lines.map((line) => line.runs.map((r) => r.text).join('').split(' ')[0])
    expect(order).toEqual(['A', 'L0', 'L1', 'L2', 'L3', 'L4', 'L5', 'L6', 'L7', 'R0', 'R1', 'R2', 'R3', 'R4', 'R5', 'R6', 'R7'])
    // A figure in the right column comes after the left column's text.
    expect(layout.key(100, 320, 500)).toBeGreaterThan(layout.key(184, 72, 292))
  })

  test('short lines and tables of short cells are not columns', () => {
    const short = Array.from({ length: 10 }, (_, i) => [frag(`Item ${i}`, 72, 100 + i * 12), frag(`${i}`, 400, 100 + i * 12)]).flat()
    expect(columnLayout(short, 600)).toBeNull()
    const single = Array.from({ length: 10 }, (_, i) => ({ ...frag(`${prose} ${prose}`, 72, 100 + i * 12), width: 450 }))
    expect(columnLayout(single, 600)).toBeNull()
  })
})

describe('pictures on a page', () => {
  test('the transformation stack places each image; forms apply their matrix', () => {
    const ops: DrawOp[] = [
      { op: 'save' },
      { op: 'transform', matrix: [100, 0, 0, 50, 10, 20] },
      { op: 'image' },
      { op: 'restore' },
      { op: 'formBegin', matrix: [1, 0, 0, 1, 300, 300] },
      { op: 'transform', matrix: [40, 0, 0, 40, 0, 0] },
      { op: 'image' },
      { op: 'formEnd' },
      { op: 'transform', matrix: [30, 0, 0, 30, 0, 0] },
      { op: 'image' },
    ]
    expect(imageBoxesOf(ops)).toEqual([
      { x0: 10, y0: 20, x1: 110, y1: 70 },
      { x0: 300, y0: 300, x1: 340, y1: 340 },
      { x0: 0, y0: 0, x1: 30, y1: 30 },
    ])
  })

  test('boxes inside larger ones go, neighbours merge, small and (on scans) page-sized ones are dropped', () => {
    const boxes = [
      { x0: 0, y0: 0, x1: 100, y1: 100 },
      { x0: 10, y0: 10, x1: 50, y1: 50 }, // inside the first
      { x0: 101, y0: 0, x1: 150, y1: 100 }, // within 1.5 of the first
      { x0: 300, y0: 300, x1: 310, y1: 400 }, // too narrow
      { x0: 400, y0: 400, x1: 700, y1: 900 }, // clipped to the page
    ]
    expect(cleanBoxes(boxes, 612, 792, false)).toEqual([
      { x0: 400, y0: 400, x1: 612, y1: 792 },
      { x0: 0, y0: 0, x1: 150, y1: 100 },
    ])
    expect(cleanBoxes([{ x0: 0, y0: 0, x1: 612, y1: 792 }], 612, 792, true)).toEqual([])
  })
})
