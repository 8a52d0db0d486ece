// Seeded random note bodies for the round-trip tests and the benchmark. Every
// document is one the editor can hold: it ends with an empty paragraph, its
// marks sit where Markdown can say them, and its lists say whether they are
// tight the way the reader will see them.

import { Mark as PMMark, type Mark, type Node as PMNode, type Schema } from '@tiptap/pm/model'
import { CHART_KINDS } from './chart-data'
import { normalizeDiagram, SHAPE_SIZES } from '../diagrams/model'
import { writesTight } from './markdown-writer'
import { bodySchema, SHAPE_VARIANTS } from './schema'

/** A small, fast, seeded generator (mulberry32). */
export class Random {
  private state: number
  constructor(seed: number) {
    this.state = seed >>> 0
  }
  next(): number {
    this.state = (this.state + 0x6d2b79f5) >>> 0
    let t = this.state
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
  int(lo: number, hi: number): number {
    return lo + Math.floor(this.next() * (hi - lo + 1))
  }
  chance(p: number): boolean {
    return this.next() < p
  }
  pick<T>(items: readonly T[]): T {
    return items[Math.floor(this.next() * items.length)]
  }
}

const WORDS = [
  'note', 'alpha', 'Beta', 'x', '42', '3.5', 'naïve', 'café', '日本語', 'Привет', '😀', '👍🏽', 'snake_case', 'a_b_c',
  'under_', '_lead', 'e=mc²', 'C++', 'n/a', 'foo.bar', 'don\'t', '"quoted"', '(paren)', 'x*y', '2*3', 'a<b', 'b>a',
  'AT&T', '&amp;', '&emsp;', '&#32;', 'tab\tbed', 'back\\slash', '[link]', 'a|b', '~tilde~', '`tick`', '``', '#tag',
  '#', '##', '1.', '2)', '+', '-', '*', '>', '=', '===', '---', '!', '![x]', '<div>', '</p>', '<u>', '{json}', 'ok?',
  '%20', '$5', '@me', ':)', 'end.',
]

const HREFS = [
  'https://example.com/a_(b)',
  'https://example.org/path?q=1&r=2',
  'duzarer://123e4567-e89b-12d3-a456-426614174000',
  'mailto:me@example.org',
  'assets/report.pdf',
  'https://example.com/with space',
]

const COLORS = ['#dc2626', '#2563eb', 'rgb(1, 2, 3)', '#fef08a']
const IMAGE_SOURCES = [
  'assets/a.png',
  'assets/with space.png',
  'https://example.com/i(1).png',
  'data:image/png;base64,iVBORw0KGgo=',
  'blob:https://example.com/1',
]
const LANGUAGES = [null, 'js', 'python', 'c++', 'sql']
const CODE_LINES = ['let a = 1', '', '  indented', '\tTabbed', '```', '~~~', '<script>x()</script>', '# not a heading', '- item', 'a  b  ']

interface Context {
  /** Hard breaks are allowed (not in top-level paragraphs). */
  breaks: boolean
  /** The text may not start with a space (a task item's first paragraph). */
  noLeadingSpace: boolean
}

export class BodyGenerator {
  readonly schema: Schema
  private readonly rng: Random
  /** Building a block that is written as HTML, where data: pictures are not read back. */
  private inHtml = 0

  /**
   * "mixed" draws every kind of block alike; "prose" is shaped like a long
   * note: mostly paragraphs, some headings, lists, quotes and code, and few
   * tables, charts, shapes and diagrams.
   */
  constructor(
    seed: number,
    schema: Schema = bodySchema(),
    private readonly profile: 'mixed' | 'prose' = 'mixed',
  ) {
    this.rng = new Random(seed)
    this.schema = schema
  }

  document(blocks = this.rng.int(1, 8)): PMNode {
    const content: PMNode[] = []
    for (let i = 0; i < blocks; i++) content.push(this.topBlock())
    content.push(this.schema.nodes.paragraph.create())
    return this.schema.nodes.doc.create(null, content)
  }

  private words(min: number, max: number): string {
    const count = this.rng.int(min, max)
    const parts: string[] = []
    for (let i = 0; i < count; i++) parts.push(this.rng.pick(WORDS))
    return parts.join(this.rng.chance(0.8) ? ' ' : '')
  }

  private text(allowEdgeSpace: boolean): string {
    let text = this.words(1, 4)
    if (allowEdgeSpace && this.rng.chance(0.15)) text = ' '.repeat(this.rng.int(1, 3)) + text
    if (allowEdgeSpace && this.rng.chance(0.15)) text += this.rng.chance(0.5) ? ' ' : '\t'
    return text
  }

  private marks(): readonly Mark[] {
    const s = this.schema
    if (this.rng.chance(0.08)) return [s.marks.code.create()]
    if (this.rng.chance(0.05)) return [s.marks.redaction.create()]
    const marks: Mark[] = []
    if (this.rng.chance(0.12)) marks.push(s.marks.link.create({ href: this.rng.pick(HREFS) }))
    if (this.rng.chance(0.2)) marks.push(s.marks.bold.create())
    if (this.rng.chance(0.2)) marks.push(s.marks.italic.create())
    if (this.rng.chance(0.1)) marks.push(s.marks.strike.create())
    if (this.rng.chance(0.1)) marks.push(s.marks.underline.create())
    if (this.rng.chance(0.08)) marks.push(s.marks.highlight.create({ color: this.rng.chance(0.5) ? this.rng.pick(COLORS) : null }))
    if (this.rng.chance(0.08)) marks.push(s.marks.textStyle.create({ color: this.rng.pick(COLORS) }))
    return sortMarks(marks)
  }

  /** Inline content: runs of text with marks, variables, and (nested) hard breaks. */
  inline(ctx: Context): PMNode[] {
    const s = this.schema
    const nodes: PMNode[] = []
    const count = this.rng.int(1, 5)
    for (let i = 0; i < count; i++) {
      const roll = this.rng.next()
      if (roll < 0.08) {
        nodes.push(s.nodes.variable.create({ name: this.rng.pick(['who', 'date_1', 'a b', 'x<y&z"', 'a|b']) }))
      } else if (roll < 0.16 && ctx.breaks && i > 0 && i < count - 1) {
        nodes.push(s.nodes.hardBreak.create())
        if (this.rng.chance(0.3)) nodes.push(s.nodes.hardBreak.create())
      } else if (this.rng.chance(0.08) && nodes.length && nodes[nodes.length - 1].isText) {
        // The same text as a link to itself: written as an autolink.
        const href = this.rng.pick(HREFS.filter((h) => !h.includes(' ')))
        nodes.push(s.text(href, [s.marks.link.create({ href })]))
      } else {
        const marks = this.marks()
        const delimited = marks.some((m) => ['bold', 'italic', 'strike'].includes(m.type.name))
        const text = this.text(!delimited)
        const trimmed = delimited ? text.trim() : text
        if (trimmed) nodes.push(s.text(trimmed, marks))
      }
    }
    if (!nodes.length) nodes.push(s.text('x'))
    if (ctx.noLeadingSpace) return dropLeadingSpace(nodes, s)
    return nodes
  }

  private paragraph(ctx: Context, indent = 0): PMNode {
    return this.schema.nodes.paragraph.create({ indent }, this.inline(ctx))
  }

  private topBlock(): PMNode {
    const s = this.schema
    const prose = this.profile === 'prose'
    const roll = this.rng.next()
    if (roll < (prose ? 0.55 : 0.3)) {
      return this.paragraph({ breaks: false, noLeadingSpace: false }, this.rng.chance(0.2) ? this.rng.int(1, 8) : 0)
    }
    if (roll < (prose ? 0.6 : 0.42)) return s.nodes.paragraph.create({ indent: this.rng.chance(0.1) ? this.rng.int(1, 3) : 0 })
    return this.block(0)
  }

  /** Any block that may stand inside a list item, quote or cell (and at the top). */
  block(depth: number): PMNode {
    const s = this.schema
    // Hard breaks only inside containers: at the top level they split paragraphs.
    const nested: Context = { breaks: depth > 0, noLeadingSpace: false }
    const deep = depth >= 2
    let kind = this.rng.int(0, deep ? 5 : 13)
    if (this.profile === 'prose' && kind >= 10 && this.rng.chance(0.85)) kind = this.rng.int(0, 9)
    switch (kind) {
      case 0:
      case 1:
        return this.paragraph(nested)
      case 2:
        return s.nodes.heading.create({ level: this.rng.int(1, 6) }, this.inline({ breaks: false, noLeadingSpace: false }))
      case 3:
        return this.codeBlock()
      case 4:
        return s.nodes.horizontalRule.create()
      case 5:
        return this.image()
      case 6:
        return s.nodes.blockquote.create(null, this.blocks(depth + 1, 1, 3))
      case 7:
        return this.list('bulletList', depth)
      case 8:
        return this.list('orderedList', depth)
      case 9:
        return this.list('taskList', depth)
      case 10:
        return this.table(depth)
      case 11:
        return this.rng.chance(0.5) ? this.chart() : this.media()
      case 12:
        return this.shape()
      default:
        return this.diagram()
    }
  }

  private blocks(depth: number, min: number, max: number): PMNode[] {
    const out: PMNode[] = []
    const count = this.rng.int(min, max)
    for (let i = 0; i < count; i++) {
      let block = this.block(depth)
      // Two lists of one kind in a row inside a container read as one loose list; keep them apart.
      const prev = out[out.length - 1]
      if (prev && prev.type === block.type && prev.type.name.endsWith('List')) block = this.paragraph({ breaks: true, noLeadingSpace: false })
      out.push(block)
    }
    return out
  }

  private codeBlock(): PMNode {
    const lines: string[] = []
    const count = this.rng.int(0, 4)
    for (let i = 0; i < count; i++) lines.push(this.rng.pick(CODE_LINES))
    const code = lines.join('\n') + (count && this.rng.chance(0.2) ? '\n' : '')
    const text = code ? [this.schema.text(code)] : []
    return this.schema.nodes.codeBlock.create({ language: this.rng.pick(LANGUAGES) }, text)
  }

  private image(): PMNode {
    const offsets = this.rng.chance(0.3)
    return this.schema.nodes.image.create({
      src: this.rng.pick(this.inHtml ? IMAGE_SOURCES.filter((src) => !src.startsWith('data:')) : IMAGE_SOURCES),
      alt: this.rng.chance(0.7) ? this.words(1, 3).trim() : '',
      width: this.rng.chance(0.6) ? this.rng.int(40, 4000) : null,
      rotate: this.rng.chance(0.4) ? this.rng.int(-359, 359) : 0,
      dx: offsets ? this.rng.int(-300, 300) || 1 : 0,
      dy: offsets ? this.rng.int(-300, 300) : 0,
      refW: offsets && this.rng.chance(0.6) ? this.rng.int(300, 1400) : 0,
    })
  }

  private list(type: 'bulletList' | 'orderedList' | 'taskList', depth: number): PMNode {
    const s = this.schema
    const items: PMNode[] = []
    const task = type === 'taskList'
    const headingFirst = task && this.rng.chance(this.profile === 'prose' ? 0.03 : 0.15)
    const count = this.rng.int(1, 3)
    if (headingFirst) this.inHtml++
    for (let i = 0; i < count; i++) {
      const first =
        headingFirst && i === count - 1
          ? s.nodes.heading.create({ level: this.rng.int(1, 3) }, this.inline({ breaks: false, noLeadingSpace: false }))
          : this.paragraph({ breaks: true, noLeadingSpace: task })
      const rest = depth < 2 && this.rng.chance(0.35) ? this.blocks(depth + 1, 1, 2) : []
      const content = [first, ...rest]
      items.push(task ? s.nodes.taskItem.create({ checked: this.rng.chance(0.5) }, content) : s.nodes.listItem.create(null, content))
    }
    if (headingFirst) this.inHtml--
    const attrs: Record<string, unknown> = { tight: writesTight(items) }
    if (type === 'orderedList') attrs.start = this.rng.chance(0.3) ? this.rng.int(0, 120) : 1
    return s.nodes[type].create(attrs, items)
  }

  private table(depth: number): PMNode {
    const s = this.schema
    const rows = this.rng.int(1, 3)
    const cols = this.rng.int(1, 3)
    const complex = this.rng.chance(this.profile === 'prose' ? 0.15 : 0.4)
    const merge = complex && cols >= 2 && this.rng.chance(0.5)
    const out: PMNode[] = []
    if (complex) this.inHtml++
    for (let r = 0; r < rows; r++) {
      const cells: PMNode[] = []
      const header = complex ? this.rng.chance(0.3) : r === 0
      for (let c = 0; c < cols; c++) {
        if (merge && r === 0 && c === 1) continue
        const type = header ? s.nodes.tableHeader : s.nodes.tableCell
        const content =
          complex && depth < 2 && this.rng.chance(0.3)
            ? this.blocks(depth + 1, 1, 2)
            : [this.rng.chance(0.15) ? s.nodes.paragraph.create() : this.paragraph({ breaks: complex, noLeadingSpace: false })]
        cells.push(type.create({ colspan: merge && r === 0 && c === 0 ? 2 : 1 }, content))
      }
      out.push(s.nodes.tableRow.create(null, cells))
    }
    if (complex) this.inHtml--
    return s.nodes.table.create(null, out)
  }

  private chart(): PMNode {
    const labels = Array.from({ length: this.rng.int(1, 4) }, () => this.words(1, 2))
    const series = Array.from({ length: this.rng.int(1, 3) }, (_, i) => ({
      name: this.rng.chance(0.8) ? this.words(1, 2) : `Series ${i + 1}`,
      values: labels.map(() => (this.rng.chance(0.5) ? this.rng.int(-50, 500) : Math.round(this.rng.next() * 1e4) / 100)),
    }))
    return this.schema.nodes.chart.create({
      kind: this.rng.pick(CHART_KINDS),
      title: this.rng.chance(0.5) ? this.words(1, 3) : '',
      source: this.rng.chance(0.3) ? this.rng.int(0, 4) : null,
      data: this.rng.chance(0.1) ? { labels: [], series: [] } : { labels, series },
    })
  }

  private media(): PMNode {
    return this.schema.nodes.media.create({
      kind: this.rng.pick(['video', 'audio']),
      src: this.rng.pick(['assets/clip.mp4', 'assets/a b.mp3', 'assets/x&y.ogg']),
    })
  }

  private shape(): PMNode {
    const paragraphs = Array.from({ length: this.rng.int(1, 2) }, () =>
      this.rng.chance(0.2) ? this.schema.nodes.paragraph.create() : this.paragraph({ breaks: true, noLeadingSpace: false }),
    )
    const moved = this.rng.chance(0.3)
    return this.schema.nodes.shape.create(
      { variant: this.rng.pick(SHAPE_VARIANTS), dx: moved ? this.rng.int(-40, 40) : 0, dy: moved ? this.rng.int(-40, 40) : 0 },
      paragraphs,
    )
  }

  private diagram(): PMNode {
    const kinds = Object.keys(SHAPE_SIZES)
    const nodes = Array.from({ length: this.rng.int(0, 4) }, (_, i) => {
      const kind = this.rng.chance(0.9) ? this.rng.pick(kinds) : 'nonsense'
      return {
        id: `s${i}`,
        kind,
        x: this.rng.int(0, 500) + (this.rng.chance(0.3) ? 0.5 : 0),
        y: this.rng.int(0, 300),
        w: this.rng.int(5, 200),
        h: this.rng.int(5, 200),
        text: this.words(0, 3) + (this.rng.chance(0.2) ? '\n```\nline' : ''),
        color: this.rng.pick(['default', 'blue', 'rose', 'purple']),
        rot: this.rng.chance(0.3) ? this.rng.next() * 720 - 360 : undefined,
        fields: kind === 'entity' ? [{ name: 'id', type: 'int', key: 'PK' }, { name: 'name', type: 'text', key: '' }] : undefined,
        style: this.rng.chance(0.3) ? { fill: '#dbeafe', bold: true, fontSize: 99 } : undefined,
      }
    })
    const edges = nodes.length > 1 ? [{ from: 's0', to: 's1', label: 'has "one"', route: 'elbow', end: 'oneMany' }, { from: 's0', to: 'gone' }] : []
    return this.schema.nodes.diagram.create({
      data: normalizeDiagram({ width: this.rng.int(50, 5000), height: this.rng.int(50, 5000), x: this.rng.int(-10, 3000), nodes, edges }),
    })
  }
}

/** Marks in the schema's order, as ProseMirror keeps them. */
function sortMarks(marks: Mark[]): readonly Mark[] {
  return PMMark.setFrom(marks)
}

function dropLeadingSpace(nodes: PMNode[], schema: Schema): PMNode[] {
  const first = nodes[0]
  if (!first.isText) return nodes
  const text = (first.text ?? '').replace(/^[ \t]+/, '')
  if (text === '') return nodes.length > 1 ? dropLeadingSpace(nodes.slice(1), schema) : [schema.text('x')]
  return [schema.text(text, first.marks), ...nodes.slice(1)]
}
