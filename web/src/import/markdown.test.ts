import { describe, expect, test } from 'vitest'
import { parseBody } from '../body'
import { BlockWriter, escapeLineStart, escapeText, formatRuns, tableMarkdown } from './markdown'

describe('escaping', () => {
  test.each([
    ['a*b_c', 'a\\*b\\_c'],
    ['[x] <y> |z| ~w~ `q` \\', '\\[x\\] \\<y\\> \\|z\\| \\~w\\~ \\`q\\` \\\\'],
    ['AT&T &#38; & 5', 'AT&amp;T &amp;#38; & 5'],
  ])('text %j', (text, escaped) => expect(escapeText(text)).toBe(escaped))

  test.each([
    ['# Title', '\\# Title'],
    ['###### six', '\\###### six'],
    ['####### seven', '####### seven'],
    ['- item', '\\- item'],
    ['+ item', '\\+ item'],
    ['2024. A year', '2024\\. A year'],
    ['1) first', '1\\) first'],
    ['===', '\\==='],
    ['----', '\\----'],
    ['  # indented', '&#32; \\# indented'],
    ['\tcode-like', '&#9;code-like'],
    ['plain - text', 'plain - text'],
  ])('line start %j', (line, escaped) => expect(escapeLineStart(line)).toBe(escaped))

  test('escaped lines read back as the same plain text', () => {
    for (const line of ['# not a heading', '1. not a list', '- not a bullet', '    not code', '***', 'a <b> & c']) {
      const doc = parseBody(escapeLineStart(escapeText(line)))
      expect(doc.firstChild?.type.name).toBe('paragraph')
      expect(doc.firstChild?.textContent).toBe(line)
    }
  })
})

describe('formatted runs', () => {
  test.each([
    [[{ text: 'bold', bold: true }], '**bold**'],
    [[{ text: 'both', bold: true, italic: true }], '***both***'],
    [[{ text: ' spaced ', italic: true }], ' *spaced* '],
    [[{ text: 'red', color: '#ff0000' }], '<span style="color: #ff0000">red</span>'],
    [
      [{ text: 'hi', highlight: '#fef08a', underline: true, strike: true }],
      '~~<u><mark data-color="#fef08a" style="background-color: #fef08a; color: inherit">hi</mark></u>~~',
    ],
    [[{ text: 'link', link: 'https://x.org/a (b)' }], '[link](https://x.org/a%20%28b%29)'],
    [[{ text: 'a', bold: true }, { text: 'b', bold: true }, { text: '' }], '**ab**'],
    [[{ text: '   ' }], '   '],
  ])('%j', (runs, markdown) => expect(formatRuns(runs)).toBe(markdown))

  test('a formatting shared by neighbouring runs stays open, so Markdown reads each run right', () => {
    const runs = [{ text: 'ita', italic: true }, { text: 'li', italic: true, strike: true }, { text: 'c', italic: true }]
    const markdown = formatRuns(runs)
    expect(markdown).toBe('*ita~~li~~c*')
    const paragraph = parseBody(markdown).firstChild!
    const marks = (i: number) => paragraph.child(i).marks.map((m) => m.type.name).sort()
    expect(paragraph.childCount).toBe(3)
    expect([marks(0), marks(1), marks(2)]).toEqual([['italic'], ['italic', 'strike'], ['italic']])
  })
})

describe('joining blocks', () => {
  test('adjacent lines stay adjacent; blanks and other blocks separate', () => {
    const out = new BlockWriter()
    out.line('A')
    out.line('B')
    out.blank()
    out.blank()
    out.line('C')
    out.block('## H')
    out.line('D')
    expect(out.toMarkdown()).toBe('A\nB\n\nC\n\n## H\n\nD')
  })

  test('list levels grow by at most one, and a bullet list and a numbered list stay apart', () => {
    const out = new BlockWriter()
    out.item(0, '-', 'a')
    out.item(3, '-', 'b')
    out.item(0, '1.', 'c')
    out.item(0, '-', 'x')
    out.item(1, '1.', '1. d')
    out.line('text')
    out.item(2, '-', 'e')
    const markdown = out.toMarkdown()
    expect(markdown).toBe('- a\n    - b\n1. c\n\n- x\n    1. 1\\. d\n\ntext\n\n- e')
    const doc = parseBody(markdown)
    expect(doc.child(0).type.name).toBe('bulletList')
    expect(doc.child(1).type.name).toBe('orderedList')
    expect(doc.child(2).type.name).toBe('bulletList')
  })
})

describe('tables', () => {
  test('rows are padded, the first row is the header, blank cells are one space', () => {
    expect(tableMarkdown([['a', 'b'], ['c'], ['', 'x\ny']])).toBe('| a | b |\n| --- | --- |\n| c |   |\n|   | x<br>y |')
  })

  test('reads back as a table with a header row', () => {
    const table = parseBody(tableMarkdown([['h1', 'h2'], ['1', '2']])).firstChild!
    expect(table.type.name).toBe('table')
    expect(table.firstChild!.firstChild!.type.name).toBe('tableHeader')
  })
})
