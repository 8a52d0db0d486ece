// Writes a note body document as Markdown in the editor's dialect: CommonMark
// with GitHub tables, strike-through and task lists, plus raw HTML for what
// Markdown cannot say.

import type { Mark, Node as PMNode } from '@tiptap/pm/model'
import MarkdownIt from 'markdown-it'
import { MarkdownSerializerState } from 'prosemirror-markdown'
import { normalizeDiagram, writeDiagram } from '../diagrams/model'
import { htmlBlock, markTags, nodeToHtml } from './html-writer'

type NodeWriter = (state: BodyWriterState, node: PMNode, parent: PMNode, index: number) => void

interface MarkWriter {
  open: string | ((state: BodyWriterState, mark: Mark, parent: PMNode, index: number) => string)
  close: string | ((state: BodyWriterState, mark: Mark, parent: PMNode, index: number) => string)
  mixable?: boolean
  expelEnclosingWhitespace?: boolean
  escape?: boolean
}

/** The parts of prosemirror-markdown's state that are not in its typings. */
interface StateInternals {
  out: string
  closed: PMNode | null
  atBlockStart: boolean
  inAutolink: boolean | undefined
  nodes: Record<string, NodeWriter>
  marks: Record<string, MarkWriter>
  options: Record<string, unknown>
  flushClose(size?: number): void
}

type WriterOptions = { hardBreakNodeName: string; strict: boolean; tightLists: boolean }

const SerializerState = MarkdownSerializerState as unknown as new (
  nodes: Record<string, NodeWriter>,
  marks: Record<string, MarkWriter>,
  options: WriterOptions,
) => MarkdownSerializerState & StateInternals

const mdUtils = new MarkdownIt().utils

function isWhite(code: number): boolean {
  return mdUtils.isWhiteSpace(code)
}

function isPunct(code: number): boolean {
  return mdUtils.isMdAsciiPunct(code) || mdUtils.isPunctChar(String.fromCharCode(code))
}

/** Characters that may need a backslash or a reference anywhere, and those only at a line start. */
/** An underscore between two of these can never open or close emphasis. */
const ALNUM = /[\p{L}\p{N}]/u
const NEEDS_ESCAPE = /[`*\\~[\]_|&<>:]/
const LINE_START = /^\s*[-+#\d]/

export class BodyWriterState extends SerializerState {
  /** Clipboard text: no escapes, marks without delimiters except bold, italic and strike. */
  plain = false
  /** Inside a pipe table row, where "|" must be escaped and no line may break. */
  inPipeTable = false
  /** For each delimiter mark being written, whether it fell back to its HTML element. */
  private readonly markForms = new Map<string, boolean[]>()

  override esc(str: string, startOfLine = false): string {
    if (this.plain) return str
    if (!NEEDS_ESCAPE.test(str) && !(startOfLine && LINE_START.test(str))) return str
    str = str.replace(/[`*\\~[\]_|]/g, (m, i: number) =>
      m === '_' && i > 0 && i + 1 < str.length && ALNUM.test(str[i - 1]) && ALNUM.test(str[i + 1]) ? m : `\\${m}`,
    )
    str = str.replace(/&(?=#?[a-zA-Z0-9]+;)/g, '\\&').replace(/</g, '&lt;').replace(/>/g, '&gt;')
    // Text that reads like a web or mail address would come back as a link.
    if (str.includes(':')) str = str.replace(/:\/\//g, ':\\//').replace(/(mailto):/gi, '$1\\:')
    return startOfLine ? escapeLineStart(str) : str
  }

  override text(text: string, escape = true): void {
    // In a table row an unescaped "|" (in code, link targets) would end the cell.
    super.text(this.inPipeTable && !escape && !this.plain ? text.replace(/\|/g, '\\|') : text, escape)
  }

  /** Renders a block's inline content on its own, as text to be placed by the caller. */
  inlineText(node: PMNode): string {
    const sub = new BodyWriterState(this.nodes, this.marks, this.options as WriterOptions)
    sub.plain = this.plain
    sub.inPipeTable = this.inPipeTable
    sub.renderInline(node)
    return sub.out
  }

  /** An HTML block was just written: it runs to the next blank line, so one must follow. */
  htmlBlockOpen = false

  override flushClose(size = 2): void {
    if (this.closed && this.htmlBlockOpen) size = Math.max(size, 2)
    if (this.closed) this.htmlBlockOpen = false
    super.flushClose(size)
  }

  /** Writes an HTML block that the next block keeps a blank line away from. */
  writeHtml(html: string, node: PMNode): void {
    this.text(html, false)
    this.closeBlock(node)
    this.htmlBlockOpen = true
  }

  pushMarkForm(name: string, html: boolean): void {
    const stack = this.markForms.get(name) ?? []
    stack.push(html)
    this.markForms.set(name, stack)
  }

  /** Whether the innermost open mark of this name was written as its element. */
  peekMarkForm(name: string): boolean {
    const stack = this.markForms.get(name)
    return stack?.length ? stack[stack.length - 1] : false
  }

  popMarkForm(name: string): boolean {
    return this.markForms.get(name)?.pop() ?? false
  }
}

// ---- lines of text blocks ---------------------------------------------------

/** What would start a block at the beginning of a line: list markers, headings, rules. */
export function escapeLineStart(line: string): string {
  return line
    .replace(/^(\+(?=[ \t]|$)|-)/, '\\$&')
    .replace(/^(\s*)(#{1,6})(\s|$)/, '$1\\$2$3')
    .replace(/^(\s*\d+)([.)])(\s|$)/, '$1\\$2$3')
}

/**
 * Keeps what CommonMark would strip or misread at the edges of a line: a
 * leading or trailing space or tab becomes a character reference, and a line
 * of "=" gets a backslash so it never underlines the line above.
 */
export function protectLines(text: string): string {
  if (!text.includes('\n') && !/^[\s=]|\s$/.test(text)) return text
  return text
    .split('\n')
    .map((line, i) => {
      // Lines after a hard break start a line of their own.
      if (i > 0) line = escapeLineStart(line)
      if (/^=+ *$/.test(line)) line = `\\${line}`
      if (line.length === 1 && /\s/.test(line)) return ref(line)
      if (/^\s/.test(line)) line = ref(line[0]) + line.slice(1)
      if (/\s$/.test(line)) line = line.slice(0, -1) + ref(line[line.length - 1])
      return line
    })
    .join('\n')
}

/** Whitespace at a line's edge, which Markdown readers trim, as a character reference. */
function ref(ch: string): string {
  return `&#${ch.charCodeAt(0)};`
}

function writeTextBlock(state: BodyWriterState, node: PMNode, prefix = ''): void {
  let text = state.inlineText(node)
  // A heading ending in " #" would lose those characters as a closing sequence.
  if (node.type.name === 'heading' && !state.plain) text = text.replace(/(^|[ \t])(#+)$/, '$1\\$2')
  if (!state.plain) text = protectLines(text)
  state.write(prefix)
  state.text(text, false)
}

// ---- top level --------------------------------------------------------------

function isEmptyParagraph(node: PMNode | null | undefined): boolean {
  return !!node && node.type.name === 'paragraph' && node.childCount === 0 && !node.attrs.indent
}

/** A paragraph written as a line of text; an empty indented one is a line of its indent alone. */
function isTextLine(node: PMNode | null | undefined): boolean {
  return !!node && node.type.name === 'paragraph' && !isEmptyParagraph(node)
}

/** The first sibling after the run of empty paragraphs that starts at `index`. */
function nextAfterEmpties(doc: PMNode, index: number): PMNode | null {
  let i = index
  while (i < doc.childCount && isEmptyParagraph(doc.child(i))) i++
  return i < doc.childCount ? doc.child(i) : null
}

/**
 * The Markdown of each top-level block, by block. Documents are immutable and an
 * edit replaces only the blocks it touches, so while typing every other block of
 * the next document is the very same node and its text is taken from here. A
 * piece depends on the block and, for lists, on how many lists of its kind come
 * right before it (the marker alternates); that count is kept beside the text.
 */
interface CachedPiece {
  context: number
  piece: string
}
const pieceCache = new WeakMap<PMNode, CachedPiece>()

/** What a top-level block's piece depends on besides the block itself. */
function blockContext(node: PMNode, doc: PMNode, index: number): number {
  switch (node.type.name) {
    case 'bulletList':
    case 'taskList':
      return adjacentListsBefore(node, doc, index, BULLET_FAMILY) % 2
    case 'orderedList':
      return adjacentListsBefore(node, doc, index, ['orderedList']) % 2
    default:
      return 0
  }
}

/** The Markdown of a top-level block that is not an empty paragraph, without trailing newlines. */
function writeBlock(node: PMNode, doc: PMNode, index: number): string {
  const state = newState(false)
  if (node.type.name === 'paragraph') writeTextBlock(state, node, '&emsp;'.repeat(Number(node.attrs.indent) || 0))
  else state.render(node, doc, index)
  return state.out.replace(/\n+$/, '')
}

function cachedBlock(node: PMNode, doc: PMNode, index: number): string {
  const context = blockContext(node, doc, index)
  const known = pieceCache.get(node)
  if (known && known.context === context) return known.piece
  const piece = writeBlock(node, doc, index)
  pieceCache.set(node, { context, piece })
  return piece
}

/**
 * Each top-level block is written on its own and the pieces joined: a blank
 * line between blocks, a single newline between two lines of text. (Writing
 * the whole body into one growing string would read its last character after
 * every piece, which copies the string each time.)
 */
function writeTopLevel(doc: PMNode, useCache: boolean): string {
  const count = doc.childCount
  const pieces: string[] = []
  let previousWasText = false
  doc.forEach((node, _offset, index) => {
    const prev = index > 0 ? doc.child(index - 1) : null
    let piece: string
    if (isEmptyParagraph(node)) {
      if (index === count - 1) return
      // Between two lines of text the blank line stands for the first empty paragraph.
      if (isTextLine(prev) && isTextLine(nextAfterEmpties(doc, index))) return
      piece = '<p></p>'
    } else {
      piece = useCache ? cachedBlock(node, doc, index) : writeBlock(node, doc, index)
    }
    const textLine = isTextLine(node)
    if (pieces.length) pieces.push(textLine && previousWasText && isTextLine(prev) ? '\n' : '\n\n')
    pieces.push(piece)
    previousWasText = textLine
  })
  return pieces.join('')
}

// ---- blocks -----------------------------------------------------------------

function fenceFor(text: string): string {
  let longest = 2
  for (const run of text.match(/^ {0,3}`{3,}/gm) ?? []) longest = Math.max(longest, run.trim().length)
  return '`'.repeat(longest + 1)
}

/** How many lists of the same family directly precede this one at the same level. */
function adjacentListsBefore(node: PMNode, parent: PMNode, index: number, family: string[]): number {
  let n = 0
  while (index - n - 1 >= 0 && family.includes(parent.child(index - n - 1).type.name)) n++
  void node
  return n
}

function writeList(
  state: BodyWriterState,
  node: PMNode,
  indent: string,
  firstDelim: (i: number) => string,
): void {
  state.renderList(node, indent, firstDelim)
}

const BULLET_FAMILY = ['bulletList', 'taskList']

/**
 * Whether a list with these items can be written tight (and so read back
 * tight): no item holds anything after its first block but nested lists of
 * alternating kinds, none of them an HTML block, and no numbered list starting
 * past 1 follows a paragraph.
 */
export function writesTight(items: readonly PMNode[]): boolean {
  return items.every((item) => {
    for (let i = 1; i < item.childCount; i++) {
      const child = item.child(i)
      const prev = item.child(i - 1)
      if (!child.type.name.endsWith('List') || prev.type === child.type) return false
      if (child.type.name === 'taskList' && taskListNeedsHtml(child)) return false
      if (child.type.name === 'orderedList' && child.attrs.start !== 1 && prev.type.name === 'paragraph') return false
      if (i === 1 && isEmptyParagraph(prev) && item.type.name === 'listItem') return false
      // An empty first item cannot follow a line of text directly.
      if (isEmptyParagraph(child.firstChild?.firstChild) && prev.type.name === 'paragraph') return false
    }
    return true
  })
}

function bulletMarker(node: PMNode, parent: PMNode, index: number): string {
  // Two bullet lists in a row would read as one list; the second switches marker.
  return adjacentListsBefore(node, parent, index, BULLET_FAMILY) % 2 ? '*' : '-'
}

function taskListNeedsHtml(node: PMNode): boolean {
  let needs = false
  node.forEach((item) => {
    if (item.firstChild?.type.name === 'heading') needs = true
  })
  return needs
}

function writeHtmlBlock(state: BodyWriterState, node: PMNode): void {
  state.writeHtml(htmlBlock(node), node)
}

function isPipeTable(table: PMNode): boolean {
  let simple = true
  table.forEach((row, _o, r) => {
    row.forEach((cell) => {
      const header = cell.type.name === 'tableHeader'
      if (header !== (r === 0)) simple = false
      if (cell.attrs.colspan > 1 || cell.attrs.rowspan > 1) simple = false
      if (cell.childCount !== 1 || cell.firstChild?.type.name !== 'paragraph') simple = false
      cell.firstChild?.forEach((inline) => {
        if (inline.type.name === 'hardBreak') simple = false
      })
    })
  })
  return simple
}

function writePipeTable(state: BodyWriterState, table: PMNode): void {
  state.inPipeTable = true
  table.forEach((row, _o, r) => {
    const cells: string[] = []
    row.forEach((cell) => {
      const paragraph = cell.firstChild!
      cells.push(paragraph.childCount ? protectLines(state.inlineText(paragraph)) : '')
    })
    state.write(`| ${cells.join(' | ')} |`)
    state.ensureNewLine()
    if (r === 0) {
      state.write(`| ${cells.map(() => '---').join(' | ')} |`)
      state.ensureNewLine()
    }
  })
  state.inPipeTable = false
  state.closeBlock(table)
}

/** The title of an image: its size and placement, e.g. "300|90|10|-5|640". */
export function imageGeometry(attrs: Record<string, unknown>): string {
  const round = (v: unknown) => Math.round(Number(v) || 0)
  const w = attrs.width ? String(round(attrs.width)) : ''
  const rotation = round(attrs.rotate)
  const r = rotation ? String(rotation) : ''
  const dx = round(attrs.dx)
  const dy = round(attrs.dy)
  if (dx || dy) {
    const refW = round(attrs.refW)
    return `${w}|${r || 0}|${dx}|${dy}${refW > 0 ? `|${refW}` : ''}`
  }
  if (r) return `${w}|${r}`
  return w
}

const nodeWriters: Record<string, NodeWriter> = {
  paragraph(state, node) {
    // An empty paragraph inside a block would leave no trace in Markdown.
    if (node.childCount === 0 && !state.plain) {
      state.write()
      state.writeHtml('<p></p>', node)
      return
    }
    writeTextBlock(state, node)
    state.closeBlock(node)
  },
  heading(state, node) {
    writeTextBlock(state, node, `${'#'.repeat(node.attrs.level)} `)
    state.closeBlock(node)
  },
  blockquote(state, node) {
    if (state.plain) {
      state.renderContent(node)
      return
    }
    state.wrapBlock('> ', null, node, () => state.renderContent(node))
  },
  bulletList(state, node, parent, index) {
    const marker = bulletMarker(node, parent, index)
    writeList(state, node, '  ', () => `${marker} `)
  },
  orderedList(state, node, parent, index) {
    const start = Number(node.attrs.start ?? 1)
    const width = String(start + node.childCount - 1).length
    const separator = adjacentListsBefore(node, parent, index, ['orderedList']) % 2 ? ') ' : '. '
    // A list not starting at 1 cannot interrupt a paragraph: it needs a blank line.
    if (start !== 1 && state.closed?.type.name === 'paragraph') state.flushClose(2)
    writeList(state, node, ' '.repeat(width + 2), (i) => {
      const number = String(start + i)
      return ' '.repeat(width - number.length) + number + separator
    })
  },
  listItem(state, node) {
    // An item that starts with a list, quote or code has an empty first
    // paragraph in the document; in Markdown that block follows the marker.
    const first = node.firstChild
    const second = node.childCount > 1 ? node.child(1) : null
    if (node.childCount === 1 && isEmptyParagraph(first)) {
      // An empty item is its marker alone.
      state.write()
      state.closeBlock(first!)
      return
    }
    if (first && second && isEmptyParagraph(first) && !['paragraph', 'heading'].includes(second.type.name)) {
      for (let i = 1; i < node.childCount; i++) state.render(node.child(i), node, i)
      return
    }
    state.renderContent(node)
  },
  taskList(state, node, parent, index) {
    if (!state.plain && taskListNeedsHtml(node)) {
      writeHtmlBlock(state, node)
      return
    }
    const marker = bulletMarker(node, parent, index)
    writeList(state, node, '  ', () => `${marker} `)
  },
  taskItem(state, node) {
    const box = node.attrs.checked ? '[x]' : '[ ]'
    if (isEmptyParagraph(node.firstChild)) {
      // An empty task is its box alone.
      state.write(box)
      state.closeBlock(node.firstChild!)
      for (let i = 1; i < node.childCount; i++) state.render(node.child(i), node, i)
      return
    }
    state.write(`${box} `)
    state.renderContent(node)
  },
  codeBlock(state, node) {
    const code = node.textContent
    if (state.plain) {
      state.text(code, false)
      state.closeBlock(node)
      return
    }
    const fence = fenceFor(code)
    state.write(`${fence}${node.attrs.language ?? ''}\n`)
    state.text(code, false)
    state.write('\n')
    state.write(fence)
    state.closeBlock(node)
  },
  horizontalRule(state, node) {
    state.write('---')
    state.closeBlock(node)
  },
  image(state, node) {
    const { src, alt } = node.attrs
    if (state.plain) {
      state.write(alt ? `![${alt}](${src})` : `![](${src})`)
      state.closeBlock(node)
      return
    }
    const geometry = imageGeometry(node.attrs)
    const destination = /[\s<>]/.test(src) || src === '' ? `<${String(src).replace(/[<>]/g, encodeURIComponent)}>` : src.replace(/[()]/g, '\\$&')
    state.write(`![${state.esc(alt ?? '')}](${destination}${geometry ? ` "${geometry}"` : ''})`)
    state.closeBlock(node)
  },
  table(state, node) {
    if (state.plain) {
      node.forEach((row) => {
        const cells: string[] = []
        row.forEach((cell) => {
          cells.push(cell.textContent)
        })
        state.write(cells.join('\t'))
        state.ensureNewLine()
      })
      state.closeBlock(node)
      return
    }
    if (isPipeTable(node)) writePipeTable(state, node)
    else writeHtmlBlock(state, node)
  },
  diagram(state, node) {
    const data = normalizeDiagram(node.attrs.data)
    if (state.plain) {
      state.write('[Diagram]')
      state.closeBlock(node)
      return
    }
    state.write('```diagram\n')
    state.text(writeDiagram(data), false)
    state.write('\n')
    state.write('```')
    state.closeBlock(node)
  },
  chart(state, node) {
    if (state.plain) {
      state.write(node.attrs.title ? `[Chart: ${node.attrs.title}]` : '[Chart]')
      state.closeBlock(node)
      return
    }
    writeHtmlBlock(state, node)
  },
  media(state, node) {
    if (state.plain) {
      state.write(node.attrs.src)
      state.closeBlock(node)
      return
    }
    writeHtmlBlock(state, node)
  },
  shape(state, node) {
    if (state.plain) {
      state.renderContent(node)
      return
    }
    writeHtmlBlock(state, node)
  },
  hardBreak(state, node, parent, index) {
    let textFollows = false
    for (let i = index + 1; i < parent.childCount; i++) if (parent.child(i).type !== node.type) textFollows = true
    if (state.plain) {
      if (textFollows) state.out += '\n'
      return
    }
    // A newline where a line of text follows; an element where a newline
    // would end the block (in a heading, at its end, before another newline).
    const afterText = index > 0 && parent.child(index - 1).type !== node.type
    if (textFollows && afterText && parent.type.name !== 'heading') state.out += '\n'
    else state.out += '<br>'
  },
  text(state, node) {
    state.text(node.text ?? '', !state.inAutolink)
  },
  variable(state, node) {
    if (state.plain) state.text(node.attrs.name, false)
    else state.text(nodeToHtml(node), false)
  },
}

// ---- marks ------------------------------------------------------------------

const DELIMITERS: Record<string, string> = { bold: '**', italic: '*', strike: '~~' }
const PUNCT = '*'.charCodeAt(0)
const SPACE = 0x20

function markIndex(marks: readonly Mark[], mark: Mark): number {
  return marks.findIndex((m) => m.eq(mark))
}

/** How many marks two neighbours share as a common prefix: those stay open between them. */
function keptMarks(a: readonly Mark[], b: readonly Mark[]): number {
  let k = 0
  while (k < a.length && k < b.length && a[k].eq(b[k])) k++
  return k
}

/**
 * The index after the last node of the delimited run that opens at `index`.
 * Marks nest, so a mark stays open into the next node only while it is part
 * of the marks the two nodes share as a prefix.
 */
function markEnd(parent: PMNode, index: number, mark: Mark): number {
  let end = index + 1
  while (end < parent.childCount) {
    const a = parent.child(end - 1)
    const b = parent.child(end)
    if (markIndex(b.marks, mark) < 0 || keptMarks(a.marks, b.marks) <= markIndex(a.marks, mark)) break
    end++
  }
  return end
}

/** Whether the mark carries on after the line breaks that follow `end` (the writer then keeps spaces inside it). */
function markAheadPastBreaks(parent: PMNode, end: number, mark: Mark): boolean {
  let i = end
  while (i < parent.childCount && parent.child(i).type.name === 'hardBreak') i++
  return i > end && i < parent.childCount && markIndex(parent.child(i).marks, mark) >= 0
}

/** Whether a neighbouring mark may write the same delimiter character right beside this one. */
function mayJoin(other: Mark | undefined, delimiter: string, state: BodyWriterState, decided: boolean): boolean {
  if (!other || DELIMITERS[other.type.name]?.[0] !== delimiter[0]) return false
  return decided ? !state.peekMarkForm(other.type.name) : true
}

function textEdge(node: PMNode, fromEnd: boolean): number {
  if (!node.isText) return node.type.name === 'hardBreak' ? SPACE : PUNCT
  const text = node.text ?? ''
  return fromEnd ? text.charCodeAt(text.length - 1) : text.charCodeAt(0)
}

/**
 * Whether "**", "*" or "~~" can open before and close after the run of text
 * that `mark` starts at `index`, by CommonMark's flanking rules. Marks always
 * nest, so the characters beside each delimiter are known: the output so far
 * before it, and the neighbouring marks' delimiters or the text elsewhere. A
 * delimiter that could join another run of its character (where the rule of
 * three makes reading uncertain) is never risked. When it cannot be written
 * safely, the mark falls back to its element.
 */
function delimitersFit(state: BodyWriterState, parent: PMNode, index: number, mark: Mark, delimiter: string): boolean {
  const out = state.out
  if (out.endsWith(delimiter[0])) return false
  const before = out.length ? out.charCodeAt(out.length - 1) : SPACE

  const current = parent.child(index)
  const inner = current.marks[markIndex(current.marks, mark) + 1]
  if (mayJoin(inner, delimiter, state, false)) return false
  const lead = current.isText ? (current.text ?? '').replace(/^\s+/, '') : ''
  const first = inner ? PUNCT : current.isText ? (lead ? lead.charCodeAt(0) : SPACE) : PUNCT

  const end = markEnd(parent, index, mark)
  const lastNode = parent.child(end - 1)
  const position = markIndex(lastNode.marks, mark)
  const innerAtEnd = lastNode.marks[position + 1]
  if (mayJoin(innerAtEnd, delimiter, state, false)) return false
  // Trailing spaces stay inside when the mark goes on after a line break.
  const expels = !markAheadPastBreaks(parent, end, mark)
  const trail = lastNode.isText ? (expels ? (lastNode.text ?? '').replace(/\s+$/, '') : (lastNode.text ?? '')) : ''
  const last = innerAtEnd ? PUNCT : lastNode.isText ? (trail ? trail.charCodeAt(trail.length - 1) : SPACE) : PUNCT

  let after = SPACE
  const nextNode = end < parent.childCount ? parent.child(end) : null
  if (nextNode && !(expels && lastNode.isText && /\s$/.test(lastNode.text ?? ''))) {
    const kept = keptMarks(lastNode.marks, nextNode.marks)
    const outerClosing = position - 1 >= kept ? lastNode.marks[position - 1] : undefined
    const opening = nextNode.marks[kept]
    if (outerClosing) {
      if (mayJoin(outerClosing, delimiter, state, true)) return false
      after = PUNCT
    } else if (opening) {
      if (mayJoin(opening, delimiter, state, false)) return false
      after = PUNCT
    } else {
      after = textEdge(nextNode, false)
    }
  }

  const opens = !isWhite(first) && (!isPunct(first) || isWhite(before) || isPunct(before))
  const closes = !isWhite(last) && (!isPunct(last) || isWhite(after) || isPunct(after))
  return opens && closes
}

function delimiterMark(delimiter: string, tag: string): MarkWriter {
  return {
    open(state, mark, parent, index) {
      const html = !state.plain && !delimitersFit(state, parent, index, mark, delimiter)
      state.pushMarkForm(mark.type.name, html)
      return html ? `<${tag}>` : delimiter
    },
    close(state, mark) {
      return state.popMarkForm(mark.type.name) ? `</${tag}>` : delimiter
    },
    // Never mixed: marks always nest, as CommonMark cannot read overlapping delimiters.
    mixable: false,
    expelEnclosingWhitespace: true,
  }
}

/** Marks written as their own HTML element (nothing in clipboard text). */
function elementMark(): MarkWriter {
  return {
    open: (state, mark) => (state.plain ? '' : markTags(mark)[0]),
    close: (state, mark) => (state.plain ? '' : markTags(mark)[1]),
  }
}

function isPlainUrlLink(mark: Mark, parent: PMNode, index: number): boolean {
  const href = String(mark.attrs.href ?? '')
  if (mark.attrs.title || !/^[a-zA-Z][\w+.-]*:/.test(href)) return false
  const content = parent.child(index)
  if (!content.isText || content.text !== href || content.marks[content.marks.length - 1] !== mark) return false
  return index === parent.childCount - 1 || !mark.isInSet(parent.child(index + 1).marks)
}

function linkText(mark: Mark, parent: PMNode, index: number): string {
  const end = markEnd(parent, index, mark)
  let text = ''
  for (let i = index; i < end; i++) text += parent.child(i).textContent
  return text
}

function writeHref(href: string): string {
  if (href === '' || /[\s<>]/.test(href)) return `<${href.replace(/[<>]/g, encodeURIComponent)}>`
  return href.replace(/[()"\\]/g, '\\$&')
}

const markWriters: Record<string, MarkWriter> = {
  bold: delimiterMark('**', 'strong'),
  italic: delimiterMark('*', 'em'),
  strike: delimiterMark('~~', 's'),
  code: {
    open(state, _mark, parent, index) {
      return state.plain ? '' : backticksFor(parent.child(index), -1)
    },
    close(state, _mark, parent, index) {
      return state.plain ? '' : backticksFor(parent.child(index - 1), 1)
    },
    escape: false,
  },
  link: {
    open(state, mark, parent, index) {
      const href = String(mark.attrs.href ?? '')
      if (state.plain) {
        const text = linkText(mark, parent, index)
        state.inAutolink = text === href || `mailto:${text}` === href
        return state.inAutolink ? '' : '['
      }
      state.inAutolink = isPlainUrlLink(mark, parent, index)
      return state.inAutolink ? '<' : '['
    },
    close(state, mark) {
      const autolink = state.inAutolink
      state.inAutolink = undefined
      if (state.plain) return autolink ? '' : `](${mark.attrs.href})`
      return autolink ? '>' : `](${writeHref(String(mark.attrs.href ?? ''))})`
    },
  },
  underline: elementMark(),
  highlight: elementMark(),
  textStyle: elementMark(),
  redaction: elementMark(),
}

/** Backticks around inline code: one more than its longest run, padded when needed. */
function backticksFor(node: PMNode, side: number): string {
  const text = node.isText ? (node.text ?? '') : ''
  let longest = 0
  for (const run of text.match(/`+/g) ?? []) longest = Math.max(longest, run.length)
  const ticks = '`'.repeat(longest + 1)
  // CommonMark drops one space at each end when both ends have one, and a
  // backtick at the edge would merge with the fence: pad with a space then.
  const pad =
    longest > 0 || (text.length > 1 && text.startsWith(' ') && text.endsWith(' ') && text.trim() !== '')
  if (!pad) return ticks
  return side < 0 ? `${ticks} ` : ` ${ticks}`
}

// ---- entry points -------------------------------------------------------------

function newState(plain: boolean): BodyWriterState {
  const state = new BodyWriterState(nodeWriters, markWriters, {
    hardBreakNodeName: 'hardBreak',
    strict: false,
    tightLists: true,
  })
  state.plain = plain
  return state
}

/** The Markdown text of a body document, without trailing newlines. */
export function serializeBody(doc: PMNode): string {
  return trimTrailingNewlines(writeTopLevel(doc, true))
}

/** The same text written afresh, block by block, without the cache (to check the cache against). */
export function serializeBodyUncached(doc: PMNode): string {
  return trimTrailingNewlines(writeTopLevel(doc, false))
}

function trimTrailingNewlines(text: string): string {
  let end = text.length
  while (end > 0 && text.charCodeAt(end - 1) === 10) end--
  return end === text.length ? text : text.slice(0, end)
}

/** The plain text put on the clipboard for a copied document or slice. */
export function writePlainText(doc: PMNode): string {
  const state = newState(true)
  const lines: string[] = []
  doc.forEach((node) => {
    if (node.type.name === 'paragraph') {
      const tabs = '\t'.repeat(Number(node.attrs.indent) || 0)
      lines.push(node.childCount ? tabs + state.inlineText(node) : '')
      return
    }
    const block = newState(true)
    block.render(node, doc, 0)
    lines.push(block.out.replace(/\n+$/, ''))
  })
  while (lines.length && lines[lines.length - 1] === '') lines.pop()
  return lines.join('\n').replace(/\n+$/, '')
}
