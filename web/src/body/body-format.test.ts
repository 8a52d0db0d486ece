// @vitest-environment jsdom
import { Editor } from '@tiptap/core'
import type { Node as PMNode } from '@tiptap/pm/model'
import { describe, expect, test } from 'vitest'
import { bodyMarkdown, bodyToPlainText, createBodyExtensions, pastedTextSlice } from './index'
import { parseBody } from './markdown-reader'
import { serializeBody } from './markdown-writer'
import { bodySchema } from './schema'

const s = bodySchema()
const n = s.nodes
const m = s.marks

function p(...content: (string | PMNode)[]): PMNode {
  return n.paragraph.create(null, content.map((c) => (typeof c === 'string' ? s.text(c) : c)))
}
const empty = () => n.paragraph.create()
const doc = (...blocks: PMNode[]) => n.doc.create(null, [...blocks, empty()])
const text = (value: string, ...marks: ReturnType<typeof m.bold.create>[]) => s.text(value, marks)
const cell = (type: 'tableHeader' | 'tableCell', value: string, attrs: Record<string, unknown> = {}) =>
  n[type].create(attrs, value ? p(value) : empty())
const row = (...cells: PMNode[]) => n.tableRow.create(null, cells)
const image = (attrs: Record<string, unknown>) => n.image.create({ src: 'assets/a.png', alt: 'pic', ...attrs })
const taskItem = (checked: boolean, first: PMNode) => n.taskItem.create({ checked }, first)

describe('writing and reading the examples of the dialect', () => {
  const cases: { name: string; doc: PMNode; markdown: string; readsAs?: PMNode }[] = [
    { name: 'A, empty, B: one blank line', doc: doc(p('A'), empty(), p('B')), markdown: 'A\n\nB' },
    { name: 'A, two empties, B: one <p></p>', doc: doc(p('A'), empty(), empty(), p('B')), markdown: 'A\n\n<p></p>\n\nB' },
    { name: 'A directly followed by B', doc: doc(p('A'), p('B')), markdown: 'A\nB' },
    {
      name: 'indent 2',
      doc: doc(n.paragraph.create({ indent: 2 }, s.text('x'))),
      markdown: '&emsp;&emsp;x',
    },
    { name: 'a leading space', doc: doc(p(' x')), markdown: '&#32;x' },
    { name: 'a trailing tab', doc: doc(p('x\t')), markdown: 'x&#9;' },
    { name: 'a line of "=" under text', doc: doc(p('title'), p('===')), markdown: 'title\n\\===' },
    {
      name: 'a link whose text is its address',
      doc: doc(p(text('https://example.com', m.link.create({ href: 'https://example.com' })))),
      markdown: '<https://example.com>',
    },
    {
      name: 'a note link',
      doc: doc(p(text('Meeting notes', m.link.create({ href: 'duzarer://0b6a1c52-7f0e-4c8a-9d0f-3a1b2c3d4e5f' })))),
      markdown: '[Meeting notes](duzarer://0b6a1c52-7f0e-4c8a-9d0f-3a1b2c3d4e5f)',
    },
    { name: 'an image 300 wide, turned 90°', doc: doc(image({ width: 300, rotate: 90 })), markdown: '![pic](assets/a.png "300|90")' },
    {
      name: 'an image with offsets set at 640',
      doc: doc(image({ width: 300, rotate: 90, dx: 10, dy: -5, refW: 640 })),
      markdown: '![pic](assets/a.png "300|90|10|-5|640")',
    },
    { name: 'an image without width turned 45°', doc: doc(image({ rotate: 45 })), markdown: '![pic](assets/a.png "|45")' },
    { name: 'an image with nothing set', doc: doc(image({})), markdown: '![pic](assets/a.png)' },
    { name: 'a<b', doc: doc(p('a<b')), markdown: 'a&lt;b' },
    { name: '2*3', doc: doc(p('2*3')), markdown: '2\\*3' },
    { name: 'an underscore inside a word', doc: doc(p('snake_case')), markdown: 'snake_case' },
    { name: 'an empty document', doc: n.doc.create(null, [empty()]), markdown: '' },
    {
      name: 'a 3 × 3 table with a header row',
      doc: doc(
        n.table.create(null, [
          row(cell('tableHeader', 'a'), cell('tableHeader', 'b'), cell('tableHeader', 'c')),
          row(cell('tableCell', '1'), cell('tableCell', ''), cell('tableCell', '3')),
          row(cell('tableCell', '4'), cell('tableCell', '5'), cell('tableCell', '6')),
        ]),
      ),
      markdown: '| a | b | c |\n| --- | --- | --- |\n| 1 |  | 3 |\n| 4 | 5 | 6 |',
    },
    {
      name: 'ordered lists in a row alternate their delimiter',
      doc: doc(
        n.orderedList.create({ start: 9 }, [n.listItem.create(null, p('nine')), n.listItem.create(null, p('ten'))]),
        n.orderedList.create(null, [n.listItem.create(null, p('one'))]),
      ),
      markdown: ' 9. nine\n10. ten\n\n1) one',
    },
    {
      name: 'a task list',
      doc: doc(n.taskList.create(null, [taskItem(false, p('open')), taskItem(true, p('done'))])),
      markdown: '- [ ] open\n- [x] done',
    },
    {
      name: 'marks move inward past spaces',
      doc: doc(p('a', text(' bold ', m.bold.create()), 'b')),
      markdown: 'a **bold** b',
      readsAs: doc(p('a ', text('bold', m.bold.create()), ' b')),
    },
    {
      name: 'underline, highlight, colour, redaction, variable',
      doc: doc(
        p(
          text('u', m.underline.create()),
          text('h', m.highlight.create({ color: '#fef08a' })),
          text('c', m.textStyle.create({ color: '#dc2626' })),
          text('r', m.redaction.create()),
          n.variable.create({ name: 'client' }),
        ),
      ),
      markdown:
        '<u>u</u><mark data-color="#fef08a" style="background-color: #fef08a; color: inherit">h</mark>' +
        '<span style="color: #dc2626">c</span><span data-redacted="" class="redacted">r</span>' +
        '<span data-variable="client" class="variable-chip">client</span>',
    },
    {
      name: 'inline code with backticks',
      doc: doc(p(text('a`b', m.code.create()))),
      markdown: '`` a`b ``',
    },
    {
      name: 'a code block holding a fence',
      doc: doc(n.codeBlock.create({ language: 'md' }, s.text('```\nx\n```'))),
      markdown: '````md\n```\nx\n```\n````',
    },
    {
      name: 'media',
      doc: doc(n.media.create({ kind: 'audio', src: 'assets/a.mp3' })),
      markdown: '<div data-media="audio" data-src="assets/a.mp3" class="media-node-html">\n</div>',
    },
    {
      name: 'a moved shape',
      doc: doc(n.shape.create({ variant: 'diamond', dx: 4, dy: -2 }, [p('in'), p(text('side', m.bold.create()))])),
      markdown: '<div data-shape="diamond" data-dx="4" data-dy="-2" class="shape-node shape-diamond">\n<p>in</p><p><strong>side</strong></p>\n</div>',
    },
  ]

  test.each(cases)('$name', ({ doc, markdown, readsAs }) => {
    expect(serializeBody(doc)).toBe(markdown)
    expect(parseBody(markdown).toJSON()).toEqual((readsAs ?? doc).toJSON())
  })

  test('a table with a merged cell is written as HTML and read back', () => {
    const table = n.table.create(null, [
      row(cell('tableHeader', 'wide', { colspan: 2 })),
      row(cell('tableCell', 'a'), cell('tableCell', 'b')),
    ])
    const markdown = serializeBody(doc(table))
    expect(markdown).toMatch(/^<table[^>]*>\n/)
    expect(markdown).toContain('colspan="2"')
    expect(parseBody(markdown).toJSON()).toEqual(doc(table).toJSON())
  })

  test('a task list whose second item starts with a heading is written wholly as HTML', () => {
    const list = n.taskList.create(null, [
      taskItem(true, p('first')),
      n.taskItem.create({ checked: false }, [n.heading.create({ level: 2 }, s.text('Second')), p('more')]),
    ])
    const markdown = serializeBody(doc(list))
    expect(markdown.startsWith('<ul data-tight="true" data-type="taskList">\n')).toBe(true)
    expect(parseBody(markdown).toJSON()).toEqual(doc(list).toJSON())
  })

  test('indents never exceed 8', () => {
    const read = parseBody('&emsp;'.repeat(11) + 'deep')
    expect(read.firstChild?.attrs.indent).toBe(8)
    expect(read.firstChild?.textContent).toBe('deep')
  })
})

describe('reading Markdown from elsewhere', () => {
  const cases: { name: string; markdown: string; expected: PMNode }[] = [
    { name: 'an empty task', markdown: '- [ ]', expected: doc(n.taskList.create(null, [taskItem(false, empty())])) },
    { name: 'a checked task in capitals', markdown: '- [X]   done', expected: doc(n.taskList.create(null, [taskItem(true, p('done'))])) },
    {
      name: 'legacy indents: a no-break space and spaces, and four spaces before a zero-width space',
      markdown: '&nbsp;  a&nbsp; b\n\n&#32;   \u200bc',
      expected: doc(n.paragraph.create({ indent: 1 }, s.text('a\tb')), empty(), n.paragraph.create({ indent: 1 }, s.text('c'))),
    },
    {
      name: 'a picture inside a paragraph stands between its halves',
      markdown: 'before ![p](assets/x.png) after',
      expected: doc(p('before '), n.image.create({ src: 'assets/x.png', alt: 'p' }), p(' after')),
    },
    {
      name: 'a bad diagram is a blank one',
      markdown: '```diagram\n{not json\n```',
      expected: doc(n.diagram.create()),
    },
    {
      name: 'a width and rotation from an HTML picture',
      markdown: 'x <img src="assets/y.png" style="width: 120px; transform: rotate(30deg)">',
      expected: doc(p('x '), n.image.create({ src: 'assets/y.png', width: 120, rotate: 30 })),
    },
    {
      name: 'data: pictures only from Markdown',
      markdown: '![a](data:image/png;base64,AAAA)\n\n<img src="data:image/png;base64,AAAA">',
      expected: doc(n.image.create({ src: 'data:image/png;base64,AAAA', alt: 'a' })),
    },
    { name: 'bare addresses become links', markdown: 'see https://a.org', expected: doc(p('see ', text('https://a.org', m.link.create({ href: 'https://a.org' })))) },
    { name: 'a domain alone stays text', markdown: 'see example.com', expected: doc(p('see example.com')) },
  ]

  test.each(cases)('$name', ({ markdown, expected }) => {
    expect(parseBody(markdown).toJSON()).toEqual(expected.toJSON())
  })
})

describe('diagram and chart blocks', () => {
  test('a diagram is a fence of one shape per line, normalised when read', () => {
    const stored =
      '```diagram\n{"v":2,"width":50,"height":5000,"grid":false,"nodes":[\n' +
      '{"id":"a","kind":"entity","x":1,"y":2,"w":180,"text":"User","color":"blue","fields":[]},\n' +
      '{"id":"b","kind":"blob","x":3,"y":4,"w":5,"h":0,"text":"?","color":"pink","rot":-90}\n' +
      '],"edges":[\n{"id":"e","from":"a","to":"b"},\n{"id":"f","from":"a","to":"gone"}\n]}\n```'
    const diagram = parseBody(stored).firstChild!
    expect(diagram.type.name).toBe('diagram')
    const data = diagram.attrs.data
    expect([data.width, data.height, data.grid]).toEqual([200, 5000, false])
    expect(data.nodes[1]).toMatchObject({ kind: 'rect', w: 10, h: 10, color: 'default', rot: 270 })
    expect(data.edges.map((e: { id: string }) => e.id)).toEqual(['e'])
    const written = serializeBody(parseBody(stored))
    expect(written.split('\n').slice(0, 4)).toEqual([
      '```diagram',
      '{"v":2,"width":200,"height":5000,"grid":false,"nodes":[',
      '{"id":"a","kind":"entity","x":1,"y":2,"w":180,"text":"User","color":"blue","fields":[]},',
      '{"id":"b","kind":"rect","x":3,"y":4,"w":10,"h":10,"text":"?","color":"default","rot":270}',
    ])
  })

  test('a chart keeps its kind, title, source and data; malformed data reads as the sample', () => {
    const chart = n.chart.create({
      kind: 'donut',
      title: 'Q "one" & <two>',
      source: 2,
      data: { labels: ['a', 'b'], series: [{ name: 'S', values: [1.5, -2] }] },
    })
    const markdown = serializeBody(doc(chart))
    expect(markdown).toMatch(/^<div data-chart="donut" data-title="Q &quot;one&quot; &amp; &lt;two&gt;" data-source="2" data-values="/)
    expect(parseBody(markdown).toJSON()).toEqual(doc(chart).toJSON())
    const odd = parseBody('<div data-chart="pyramid" data-values="{oops" class="chart-node-html">\n</div>').firstChild!
    expect(odd.attrs.kind).toBe('bar')
    expect(odd.attrs.data.labels).toEqual(['Q1', 'Q2', 'Q3', 'Q4'])
    const partial = parseBody(
      `<div data-chart="line" data-values="${JSON.stringify({ labels: [1, 'x'], series: [{ values: ['3', 'n'] }, { name: 'no values' }] }).replace(/"/g, '&quot;')}">\n</div>`,
    ).firstChild!
    expect(partial.attrs.data).toEqual({ labels: ['1', 'x'], series: [{ name: 'Series 1', values: [3, 0] }] })
  })
})

describe('clipboard text', () => {
  test('keeps bold, italic and strike, drops other marks, writes links and indents plainly', () => {
    const copied = doc(
      n.paragraph.create({ indent: 2 }, [
        text('b', m.bold.create()),
        s.text(' '),
        text('u', m.underline.create()),
        s.text(' '),
        text('code', m.code.create()),
      ]),
      empty(),
      p(text('https://a.org', m.link.create({ href: 'https://a.org' })), ' ', text('me@x.org', m.link.create({ href: 'mailto:me@x.org' }))),
      p(text('site', m.link.create({ href: 'https://b.org' })), ' 2*3'),
      n.blockquote.create(null, p('quoted')),
      n.codeBlock.create(null, s.text('let x = 1')),
    )
    expect(bodyToPlainText(copied)).toBe('\t\t**b** u code\n\nhttps://a.org me@x.org\n[site](https://b.org) 2*3\nquoted\nlet x = 1')
  })
})

describe('pasted plain text', () => {
  test('a line is inserted inline, with its Markdown read', () => {
    const element = document.createElement('div')
    const editor = new Editor({ element, extensions: createBodyExtensions({ trailingParagraph: true }), content: parseBody('Say: !').toJSON() })
    // Nodes must come from the editor's own schema.
    editor.view.dispatch(editor.state.tr.replace(5, 5, pastedTextSlice('hello **world**', editor.schema)))
    expect(bodyMarkdown(editor)).toBe('Say:hello **world** !')
    editor.destroy()
  })

  test('several blocks stay blocks', () => {
    const slice = pastedTextSlice('a\n\n- b\n- c')
    expect(slice.content.childCount).toBe(2)
    expect(slice.content.child(1).type.name).toBe('bulletList')
    expect([slice.openStart, slice.openEnd]).toEqual([1, 3])
  })
})

describe('in the editor', () => {
  test('charts, diagrams and media show as labelled boxes, and the body is written unchanged', () => {
    const markdown =
      '<div data-chart="pie" data-title="Costs" data-values="{&quot;labels&quot;:[&quot;a&quot;],&quot;series&quot;:[{&quot;name&quot;:&quot;s&quot;,&quot;values&quot;:[1]}]}" class="chart-node-html">\n</div>\n\n' +
      '```diagram\n{"v":2,"width":600,"height":420,"grid":true,"nodes":[\n],"edges":[\n]}\n```\n\n' +
      '<div data-media="video" data-src="assets/clip.mp4" class="media-node-html">\n</div>'
    const element = document.createElement('div')
    const editor = new Editor({
      element,
      extensions: createBodyExtensions({ trailingParagraph: true }),
      content: parseBody(markdown).toJSON(),
    })
    const boxes = Array.from(element.querySelectorAll('.body-block-box')).map((box) => box.textContent)
    expect(boxes).toEqual(['Chart (pie): Costs', 'Empty diagram', 'Video: clip.mp4'])
    expect(bodyMarkdown(editor)).toBe(markdown)
    editor.commands.insertContentAt(editor.state.doc.content.size, { type: 'paragraph', content: [{ type: 'text', text: 'end' }] })
    expect(editor.state.doc.lastChild?.childCount).toBe(0)
    // The empty paragraph that ended the page now stands between a block and text.
    expect(bodyMarkdown(editor)).toBe(`${markdown}\n\n<p></p>\n\nend`)
    editor.destroy()
  })
})
