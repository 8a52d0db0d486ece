// Reads a note body written in the editor's Markdown dialect back into a
// document. markdown-it's tokens become nodes directly; only raw HTML blocks
// go through an inert DOM and the schema's parse rules. Nothing from a body
// runs: tags the document model does not know are dropped, and addresses are
// checked before they are kept.

import { Fragment, DOMParser as PMDOMParser, Mark, type MarkType, type Node as PMNode, type Schema } from '@tiptap/pm/model'
import MarkdownIt from 'markdown-it'
import type { Token } from 'markdown-it'
import { parseDiagram } from '../diagrams/model'
import { writesTight } from './markdown-writer'
import {
  bodySchema,
  chartAttrsFromHtml,
  clampIndent,
  endsWithEmptyParagraph,
  imageAttrsFromHtml,
  MAX_INDENT,
  mediaAttrsFromHtml,
  shapeAttrsFromHtml,
} from './schema'
import { isSafeHref, isSafeSource } from './urls'

let markdownIt: MarkdownIt | null = null

function reader(): MarkdownIt {
  if (markdownIt) return markdownIt
  const md = new MarkdownIt({ html: true, linkify: true, breaks: true, langPrefix: 'language-' })
  // markdown-it drops blocks nested deeper than maxNesting (100); pages nest far less than this.
  ;(md.options as typeof md.options & { maxNesting: number }).maxNesting = 500
  // Only addresses with a scheme become links; "example.com" stays text.
  md.linkify.set({ fuzzyLink: false, fuzzyEmail: false, fuzzyIP: false })
  // Keep link targets exactly as written; they are checked when read.
  md.normalizeLink = (url) => url
  md.normalizeLinkText = (url) => url
  markdownIt = md
  return md
}

// ---- attributes of inline HTML tags --------------------------------------------

const NAMED_ENTITIES: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0', emsp: '\u2003' }

function decodeEntities(value: string): string {
  return value.replace(/&(#x[0-9a-fA-F]+|#\d+|[a-zA-Z]+);/g, (whole, code: string) => {
    if (code[0] !== '#') return NAMED_ENTITIES[code] ?? whole
    const n = code[1] === 'x' || code[1] === 'X' ? Number.parseInt(code.slice(2), 16) : Number.parseInt(code.slice(1), 10)
    return n > 0 && n <= 0x10ffff && !(n >= 0xd800 && n <= 0xdfff) ? String.fromCodePoint(n) : '\ufffd'
  })
}

interface Tag {
  name: string
  closing: boolean
  selfClosing: boolean
  attrs: Map<string, string>
}

const TAG = /^<(\/?)([a-zA-Z][a-zA-Z0-9-]*)([^>]*)>$/
const ATTRIBUTE = /([^\s"'>/=]+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+)))?/g
const tagCache = new Map<string, Tag | null>()

/** An inline HTML tag, read once per distinct text (the same few tags recur through a body). */
function readTag(html: string): Tag | null {
  let tag = tagCache.get(html)
  if (tag === undefined) {
    tag = parseTag(html)
    if (tagCache.size > 2000) tagCache.clear()
    tagCache.set(html, tag)
  }
  return tag
}

function parseTag(html: string): Tag | null {
  const match = TAG.exec(html.trim())
  if (!match) return null
  let rest = match[3]
  const selfClosing = rest.endsWith('/')
  if (selfClosing) rest = rest.slice(0, -1)
  const attrs = new Map<string, string>()
  ATTRIBUTE.lastIndex = 0
  for (let a = ATTRIBUTE.exec(rest); a; a = ATTRIBUTE.exec(rest)) {
    attrs.set(a[1].toLowerCase(), decodeEntities(a[2] ?? a[3] ?? a[4] ?? ''))
  }
  return { name: match[2].toLowerCase(), closing: match[1] === '/', selfClosing, attrs }
}

const VOID_TAGS = new Set(['br', 'img', 'hr', 'input', 'wbr', 'col', 'area', 'source', 'track', 'meta', 'link', 'base', 'embed', 'param'])
/** Elements whose content is never text of the note. */
const SKIPPED_TAGS = new Set(['script', 'style', 'title', 'noscript', 'template', 'iframe', 'object', 'textarea', 'select', 'svg', 'math', 'head'])
const SAFE_COLOR = /^[#a-zA-Z0-9(),.%\s/-]{1,64}$/

const STYLE_PROPERTIES: Record<string, RegExp> = {
  color: /(?:^|;)\s*color\s*:\s*([^;]+)/i,
  'background-color': /(?:^|;)\s*background-color\s*:\s*([^;]+)/i,
}

function styleValue(style: string | undefined, property: 'color' | 'background-color'): string | null {
  if (!style) return null
  const value = STYLE_PROPERTIES[property].exec(style)?.[1].trim()
  return value && SAFE_COLOR.test(value) ? value : null
}

// ---- inline content -------------------------------------------------------------

interface Frame {
  tag: string
  mark: Mark | null
  /** The marks in force before this frame opened. */
  before?: readonly Mark[]
  skip?: boolean
  variable?: string
}

/** The inline content of one block: runs of inline nodes, broken where a picture stands on its own. */
class InlineReader {
  readonly pieces: (PMNode[] | PMNode)[] = []
  private run: PMNode[] = []
  private frames: Frame[] = []
  private marks: readonly Mark[] = Mark.none

  constructor(private readonly schema: Schema) {}

  read(tokens: Token[]): (PMNode[] | PMNode)[] {
    for (const token of tokens) this.token(token)
    this.flush()
    return this.pieces
  }

  /**
   * Inline HTML as the editor writes it (tags and text, no newlines, only
   * the character references it uses). Null when it holds anything else,
   * which is then left to the DOM.
   */
  readHtml(html: string): PMNode[] | null {
    if (html.includes('\n')) return null
    for (const part of html.match(/<[^>]*>|[^<]+/g) ?? []) {
      if (part.startsWith('<')) {
        if (!readTag(part)) return null
        this.htmlTag(part)
      } else {
        const text = decodeEntities(part)
        if (text.includes('&')) return null
        this.text(text)
      }
    }
    this.flush()
    if (this.pieces.length > 1 || this.frames.length) return null
    const piece = this.pieces[0] ?? []
    return Array.isArray(piece) ? piece : null
  }

  /** Frames whose content is not text of the note (scripts, a variable's own label). */
  private skipped = 0

  private get skipping(): boolean {
    return this.skipped > 0
  }

  private push(frame: Frame): void {
    frame.before = this.marks
    this.frames.push(frame)
    if (frame.skip || frame.variable !== undefined) this.skipped++
    if (frame.mark) this.marks = frame.mark.addToSet(this.marks)
  }

  /** Closes the innermost frame of `tag` and everything opened inside it. */
  private pop(tag: string): Frame | null {
    for (let i = this.frames.length - 1; i >= 0; i--) {
      if (this.frames[i].tag !== tag) continue
      const frame = this.frames[i]
      for (let j = i; j < this.frames.length; j++) if (this.frames[j].skip || this.frames[j].variable !== undefined) this.skipped--
      this.frames.length = i
      this.marks = frame.before ?? Mark.none
      return frame
    }
    return null
  }

  private text(text: string, extra?: MarkType): void {
    if (!text || this.skipping) return
    const marks = extra ? extra.create().addToSet(this.marks) : this.marks
    this.run.push(this.schema.text(text, marks))
  }

  private inline(node: PMNode): void {
    if (this.skipping) return
    this.run.push(node.mark(node.type.allowedMarks(this.marks)))
  }

  private block(node: PMNode): void {
    if (this.skipping) return
    this.flush()
    this.pieces.push(node)
  }

  private flush(): void {
    if (this.run.length) this.pieces.push(this.run)
    this.run = []
  }

  private token(token: Token): void {
    const s = this.schema
    switch (token.type) {
      case 'text':
      case 'text_special':
        this.text(token.content)
        return
      case 'softbreak':
      case 'hardbreak':
        this.inline(s.nodes.hardBreak.create())
        return
      case 'code_inline':
        this.text(token.content, s.marks.code)
        return
      case 'strong_open':
        this.push({ tag: 'strong_md', mark: s.marks.bold.create() })
        return
      case 'strong_close':
        this.pop('strong_md')
        return
      case 'em_open':
        this.push({ tag: 'em_md', mark: s.marks.italic.create() })
        return
      case 'em_close':
        this.pop('em_md')
        return
      case 's_open':
        this.push({ tag: 's_md', mark: s.marks.strike.create() })
        return
      case 's_close':
        this.pop('s_md')
        return
      case 'link_open': {
        const href = token.attrGet('href') ?? ''
        this.push({ tag: 'a_md', mark: isSafeHref(href) ? s.marks.link.create({ href }) : null })
        return
      }
      case 'link_close':
        this.pop('a_md')
        return
      case 'image':
        this.markdownImage(token)
        return
      case 'html_inline':
        this.htmlTag(token.content)
        return
      default:
        if (token.children) for (const child of token.children) this.token(child)
    }
  }

  private markdownImage(token: Token): void {
    const src = token.attrGet('src') ?? ''
    if (!isSafeSource(src, true)) return
    const geometry = readGeometry(token.attrGet('title'))
    this.block(this.schema.nodes.image.create({ src, alt: plainText(token.children ?? []), title: null, ...geometry }))
  }

  private htmlTag(html: string): void {
    const tag = readTag(html)
    if (!tag) return
    if (tag.closing) {
      const frame = this.pop(tag.name)
      if (frame?.variable !== undefined && !this.skipping) {
        this.inline(this.schema.nodes.variable.create({ name: frame.variable || 'variable' }))
      }
      return
    }
    if (VOID_TAGS.has(tag.name) || tag.selfClosing) {
      this.voidTag(tag)
      return
    }
    if (SKIPPED_TAGS.has(tag.name)) {
      this.push({ tag: tag.name, mark: null, skip: true })
      return
    }
    if (tag.name === 'span' && tag.attrs.has('data-variable')) {
      this.push({ tag: 'span', mark: null, variable: tag.attrs.get('data-variable') ?? '' })
      return
    }
    this.push({ tag: tag.name, mark: this.markOf(tag) })
  }

  private voidTag(tag: Tag): void {
    if (tag.name === 'br') this.inline(this.schema.nodes.hardBreak.create())
    if (tag.name === 'img') {
      const attrs = imageAttrsFromHtml((name) => tag.attrs.get(name) ?? null)
      if (attrs) this.block(this.schema.nodes.image.create(attrs))
    }
  }

  /** The mark an inline HTML element stands for, if any. */
  private markOf(tag: Tag): Mark | null {
    const m = this.schema.marks
    const a = tag.attrs
    switch (tag.name) {
      case 'strong':
      case 'b':
        return m.bold.create()
      case 'em':
      case 'i':
        return m.italic.create()
      case 's':
      case 'del':
      case 'strike':
        return m.strike.create()
      case 'u':
        return m.underline.create()
      case 'code':
        return m.code.create()
      case 'mark': {
        const color = a.get('data-color')
        return m.highlight.create({
          color: color && SAFE_COLOR.test(color) ? color : styleValue(a.get('style'), 'background-color'),
        })
      }
      case 'a': {
        const href = a.get('href') ?? ''
        return isSafeHref(href) ? m.link.create({ href }) : null
      }
      case 'span': {
        if (a.has('data-redacted')) return m.redaction.create()
        const color = styleValue(a.get('style'), 'color')
        return color ? m.textStyle.create({ color }) : null
      }
      default:
        return null
    }
  }
}

/** The text of an image's description; escapes and references count as their characters. */
function plainText(tokens: Token[]): string {
  let text = ''
  for (const token of tokens) {
    if (token.type === 'text' || token.type === 'text_special' || token.type === 'code_inline') text += token.content
    else if (token.type === 'image') text += plainText(token.children ?? [])
    else if (token.type === 'softbreak' || token.type === 'hardbreak') text += '\n'
  }
  return text
}

/** The title of a Markdown image carries its size and placement: "w|r|dx|dy|refW". */
export function readGeometry(title: string | null): { width: number | null; rotate: number; dx: number; dy: number; refW: number } {
  const parts = (title ?? '').split('|')
  const decimal = (v: string | undefined) => (v !== undefined && /^-?\d+(\.\d+)?$/.test(v.trim()) ? Number(v) : 0)
  return {
    width: /^\d+$/.test(parts[0]) ? Number(parts[0]) : null,
    rotate: decimal(parts[1]),
    dx: decimal(parts[2]),
    dy: decimal(parts[3]),
    refW: Math.max(decimal(parts[4]), 0),
  }
}

// ---- blocks ---------------------------------------------------------------------

/** The index of the token that closes the one opened at `start`. */
function closing(tokens: Token[], start: number): number {
  const open = tokens[start]
  const type = open.type.replace(/_open$/, '_close')
  for (let i = start + 1; i < tokens.length; i++) if (tokens[i].type === type && tokens[i].level === open.level) return i
  return tokens.length - 1
}

/** A node of `type` with this content, completed where the schema asks for more. */
function fill(type: PMNode['type'], attrs: Record<string, unknown> | null, content: PMNode[]): PMNode {
  const fragment = Fragment.from(content)
  if (content.length && type.validContent(fragment)) return type.create(attrs, fragment)
  return type.createAndFill(attrs, fragment) ?? type.create(attrs, type.schema.nodes.paragraph.create())
}

const TASK_PREFIX = /^\[( |x|X)\](?:[ \t]+|$)/

/**
 * Whether a list counts as tight: as it was read, except that a single item
 * of one block reads the same either way, and a list the writer cannot keep
 * tight is loose.
 */
function canonicalTight(readTight: boolean, items: readonly PMNode[]): boolean {
  const single = items.length === 1 && items[0].childCount === 1
  return (readTight || single) && writesTight(items)
}

/** A task's text starts after the spaces that follow its box. */
function withoutLeadingSpace(block: PMNode): PMNode {
  const first = block.firstChild
  if (block.type.name !== 'paragraph' || !first?.isText || !/^[ \t]/.test(first.text ?? '')) return block
  const rest = (first.text ?? '').replace(/^[ \t]+/, '')
  const children: PMNode[] = rest ? [block.type.schema.text(rest, first.marks)] : []
  block.forEach((child, _offset, index) => {
    if (index > 0) children.push(child)
  })
  return block.type.create(block.attrs, children)
}

class BlockReader {
  /** Raw HTML blocks already read, by their token. */
  private readonly prepared = new Map<Token, PMNode[]>()

  constructor(
    private readonly schema: Schema,
    private readonly domParser: PMDOMParser,
  ) {}

  /**
   * Reads every raw HTML block of the body up front: those the editor writes
   * itself without a DOM, the others through one inert parse for all of them
   * (each in a template element of its own, so none can spill into the next).
   */
  prepareHtml(tokens: Token[]): void {
    const pending: Token[] = []
    for (const token of tokens) {
      if (token.type !== 'html_block') continue
      const html = token.content.trim()
      const quick = this.quickHtml(html)
      if (quick) this.prepared.set(token, quick)
      else if (!/<\/?template/i.test(html)) pending.push(token)
    }
    if (!pending.length) return
    const fragments = inertFragments(pending.map((token) => token.content.trim()))
    pending.forEach((token, i) => this.prepared.set(token, this.domBlocks(fragments[i])))
  }

  /** HTML read without a DOM: an empty paragraph, the editor's own blocks, or text nested too deep. */
  private quickHtml(html: string): PMNode[] | null {
    if (html === '<p></p>') return [this.schema.nodes.paragraph.create()]
    if (htmlDepth(html) > MAX_HTML_DEPTH) {
      // HTML nested deeper than any page needs keeps only its text.
      const text = decodeEntities(html.replace(/<[^>]*>/g, ' ')).replace(/\s+/g, ' ').trim()
      return text ? [this.schema.nodes.paragraph.create(null, this.schema.text(text))] : []
    }
    return this.editorBlock(html)
  }

  blocks(tokens: Token[], start: number, end: number): PMNode[] {
    const out: PMNode[] = []
    for (let i = start; i < end; i++) {
      const token = tokens[i]
      const s = this.schema
      switch (token.type) {
        case 'paragraph_open': {
          out.push(...this.textBlocks(tokens[i + 1], (content) => s.nodes.paragraph.create(null, content)))
          i += 2
          break
        }
        case 'heading_open': {
          const level = Number(token.tag.slice(1)) || 1
          out.push(...this.textBlocks(tokens[i + 1], (content) => s.nodes.heading.create({ level }, content)))
          i += 2
          break
        }
        case 'blockquote_open': {
          const close = closing(tokens, i)
          out.push(fill(s.nodes.blockquote, null, this.blocks(tokens, i + 1, close)))
          i = close
          break
        }
        case 'bullet_list_open':
        case 'ordered_list_open': {
          const close = closing(tokens, i)
          out.push(...this.list(tokens, i, close))
          i = close
          break
        }
        case 'table_open': {
          const close = closing(tokens, i)
          out.push(this.table(tokens, i, close))
          i = close
          break
        }
        case 'fence':
        case 'code_block': {
          out.push(this.code(token))
          break
        }
        case 'hr':
          out.push(s.nodes.horizontalRule.create())
          break
        case 'html_block':
          out.push(...this.html(token))
          break
        default:
          break
      }
    }
    return out
  }

  /** A paragraph or heading; pictures in its text stand between the pieces around them. */
  private textBlocks(inline: Token, make: (content: PMNode[]) => PMNode): PMNode[] {
    const pieces = new InlineReader(this.schema).read(inline.children ?? [])
    if (!pieces.length) return [make([])]
    return pieces.map((piece) => (Array.isArray(piece) ? make(piece) : piece))
  }

  private code(token: Token): PMNode {
    const s = this.schema
    const text = token.content.endsWith('\n') ? token.content.slice(0, -1) : token.content
    const language = token.type === 'fence' ? token.info.trim().split(/\s+/)[0] : ''
    if (language === 'diagram') return s.nodes.diagram.create({ data: parseDiagram(text) })
    return s.nodes.codeBlock.create({ language: language || null }, text ? s.text(text) : null)
  }

  private list(tokens: Token[], start: number, end: number): PMNode[] {
    const s = this.schema
    const open = tokens[start]
    const ordered = open.type === 'ordered_list_open'
    const items: { task: boolean; checked: boolean; content: PMNode[] }[] = []
    let tight = true
    for (let i = start + 1; i < end; i++) {
      if (tokens[i].type !== 'list_item_open') continue
      const close = closing(tokens, i)
      for (let j = i + 1; j < close; j++) {
        if (tokens[j].type === 'paragraph_open' && tokens[j].level === tokens[i].level + 1 && !tokens[j].hidden) tight = false
      }
      const task = ordered ? null : this.taskMarker(tokens, i)
      const content = this.blocks(tokens, i + 1, close)
      if (task && content[0]) content[0] = withoutLeadingSpace(content[0])
      items.push({ task: !!task, checked: task === 'checked', content })
      i = close
    }
    if (ordered) {
      const startNumber = Number(open.attrGet('start') ?? 1)
      const listItems = items.map((item) => fill(s.nodes.listItem, null, item.content))
      const attrs = { start: Number.isFinite(startNumber) ? startNumber : 1, tight: canonicalTight(tight, listItems) }
      return [s.nodes.orderedList.create(attrs, listItems)]
    }
    // Task items and plain items each make lists of their own.
    const lists: PMNode[] = []
    for (let i = 0; i < items.length; ) {
      const task = items[i].task
      const run: PMNode[] = []
      for (; i < items.length && items[i].task === task; i++) {
        const item = items[i]
        run.push(task ? fill(s.nodes.taskItem, { checked: item.checked }, item.content) : fill(s.nodes.listItem, null, item.content))
      }
      // A list is tight only in the form the writer can keep tight.
      lists.push((task ? s.nodes.taskList : s.nodes.bulletList).create({ tight: canonicalTight(tight, run) }, run))
    }
    return lists
  }

  /** An item whose first paragraph starts "[ ] " or "[x] " is a task; the marker is taken off. */
  private taskMarker(tokens: Token[], itemOpen: number): 'checked' | 'open' | null {
    if (tokens[itemOpen + 1]?.type !== 'paragraph_open') return null
    const inline = tokens[itemOpen + 2]
    const first = inline?.children?.[0]
    if (!first || first.type !== 'text') return null
    const match = TASK_PREFIX.exec(first.content)
    if (!match) return null
    first.content = first.content.slice(match[0].length)
    if (first.content === '') inline.children!.shift()
    return match[1] === ' ' ? 'open' : 'checked'
  }

  private table(tokens: Token[], start: number, end: number): PMNode {
    const s = this.schema
    const rows: PMNode[] = []
    let cells: PMNode[] = []
    for (let i = start + 1; i < end; i++) {
      const token = tokens[i]
      if (token.type === 'tr_open') cells = []
      else if (token.type === 'tr_close') rows.push(s.nodes.tableRow.create(null, cells))
      else if (token.type === 'th_open' || token.type === 'td_open') {
        const content = this.textBlocks(tokens[i + 1], (inline) => s.nodes.paragraph.create(null, inline))
        cells.push(fill(token.type === 'th_open' ? s.nodes.tableHeader : s.nodes.tableCell, null, content))
        i += 2
      }
    }
    return fill(s.nodes.table, null, rows)
  }

  /** A raw HTML block, read through an inert DOM by the schema's parse rules. */
  private html(token: Token): PMNode[] {
    const prepared = this.prepared.get(token)
    if (prepared) return prepared
    const html = token.content.trim()
    return this.quickHtml(html) ?? this.domBlocks(inertBody(html))
  }

  private domBlocks(root: ParentNode & Node): PMNode[] {
    cleanWhitespace(root)
    if (!root.hasChildNodes()) return []
    // Read as a slice, so an element the schema refuses leaves nothing behind;
    // loose inline content becomes a paragraph.
    const slice = this.domParser.parseSlice(root, { preserveWhitespace: 'full' })
    const nodes: PMNode[] = []
    let inline: PMNode[] = []
    const flush = () => {
      if (inline.length) nodes.push(this.schema.nodes.paragraph.create(null, inline))
      inline = []
    }
    slice.content.forEach((node) => {
      if (node.isInline) inline.push(node)
      else {
        flush()
        nodes.push(node)
      }
    })
    flush()
    return nodes
  }

  /**
   * The blocks the editor itself writes as HTML (charts, media, shapes) are
   * read without a DOM; anything unexpected in them goes the DOM's way.
   */
  private editorBlock(html: string): PMNode[] | null {
    const match = EDITOR_DIV.exec(html)
    if (!match) return null
    const tag = readTag(`<div${match[1]}>`)
    const inner = match[2]
    if (!tag) return null
    const get = (name: string) => tag.attrs.get(name) ?? null
    const s = this.schema
    if (!inner.trim()) {
      if (tag.attrs.has('data-chart')) return [s.nodes.chart.create(chartAttrsFromHtml(get))]
      if (tag.attrs.has('data-diagram')) return [s.nodes.diagram.create({ data: parseDiagram(get('data-diagram') ?? '') })]
      if (tag.attrs.has('data-media')) {
        const attrs = mediaAttrsFromHtml(get)
        return attrs ? [s.nodes.media.create(attrs)] : []
      }
      return null
    }
    if (!tag.attrs.has('data-shape')) return null
    const paragraphs: PMNode[] = []
    let rest = inner.trim()
    while (rest) {
      const p = SHAPE_PARAGRAPH.exec(rest)
      if (!p) return null
      const content = new InlineReader(s).readHtml(p[1])
      if (!content) return null
      paragraphs.push(s.nodes.paragraph.create(null, content))
      rest = rest.slice(p[0].length)
    }
    return [fill(s.nodes.shape, shapeAttrsFromHtml(get), paragraphs)]
  }
}

const EDITOR_DIV = /^<div(\s[^>]*)?>((?:(?!<\/?div\b)[\s\S])*)<\/div>$/
const SHAPE_PARAGRAPH = /^<p>((?:(?!<\/?p\b)[^\n])*)<\/p>/

const MAX_HTML_DEPTH = 200

/** How deeply the elements of an HTML text nest. */
function htmlDepth(html: string): number {
  let depth = 0
  let deepest = 0
  for (const match of html.matchAll(/<(\/?)([a-zA-Z][a-zA-Z0-9-]*)[^>]*?(\/?)>/g)) {
    if (match[1]) depth = Math.max(depth - 1, 0)
    else if (!match[3] && !VOID_TAGS.has(match[2].toLowerCase())) deepest = Math.max(deepest, ++depth)
  }
  return deepest
}

// ---- the inert DOM for HTML blocks ---------------------------------------------------

let inertDocument: Document | null = null

/**
 * A body element of an inert document (one with no window): nothing parsed
 * into it loads, runs or fires events. The document is made once.
 */
function inertBody(html: string): HTMLElement {
  if (typeof document === 'undefined') throw new Error('Reading HTML in a note body needs a DOM.')
  inertDocument ??= document.implementation.createHTMLDocument('')
  const body = inertDocument.createElement('body')
  body.innerHTML = html
  return body
}

/** Several HTML texts parsed at once, each into a fragment of its own. */
function inertFragments(htmls: string[]): DocumentFragment[] {
  const body = inertBody(htmls.map((html) => `<template>${html}</template>`).join(''))
  return Array.from(body.children, (template) => (template as HTMLTemplateElement).content)
}

const BLOCK_TAGS = new Set([
  'P', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'UL', 'OL', 'LI', 'BLOCKQUOTE', 'PRE', 'TABLE', 'THEAD', 'TBODY',
  'TFOOT', 'TR', 'TD', 'TH', 'DIV', 'HR', 'IMG', 'COLGROUP', 'COL', 'LABEL',
])
/** Elements that hold only blocks, so whitespace between their children means nothing. */
const BLOCK_CONTAINERS = new Set(['#document-fragment', 'BODY', 'UL', 'OL', 'BLOCKQUOTE', 'TABLE', 'THEAD', 'TBODY', 'TFOOT', 'TR', 'COLGROUP', 'DIV'])

function insidePre(node: Node): boolean {
  for (let p = node.parentNode; p; p = p.parentNode) if (p.nodeName === 'PRE') return true
  return false
}

/**
 * Newlines outside code are layout of the HTML text, not content: those next
 * to a tag go, others become spaces; whitespace between blocks goes too.
 */
function cleanWhitespace(root: ParentNode & Node): void {
  const walker = (root.ownerDocument ?? document).createTreeWalker(root, 4 /* NodeFilter.SHOW_TEXT */)
  const texts: Text[] = []
  for (let n = walker.nextNode(); n; n = walker.nextNode()) texts.push(n as Text)
  for (const text of texts) {
    if (insidePre(text)) continue
    let value = text.data
    if (value.includes('\n') || value.includes('\r')) {
      value = value.replace(/\r\n?/g, '\n').replace(/^\n+/, '').replace(/\n+$/, '').replace(/\n/g, ' ')
      text.data = value
    }
    if (value === '') {
      text.remove()
      continue
    }
    if (/^[ \t]+$/.test(value)) {
      const parent = text.parentNode
      const prev = text.previousSibling
      const next = text.nextSibling
      const besideBlock = (prev && BLOCK_TAGS.has(prev.nodeName)) || (next && BLOCK_TAGS.has(next.nodeName))
      if ((parent && BLOCK_CONTAINERS.has(parent.nodeName)) || besideBlock) text.remove()
    }
  }
}

// ---- the top level ------------------------------------------------------------------

function isParagraph(node: PMNode | undefined, filled: boolean): boolean {
  return !!node && node.type.name === 'paragraph' && (node.childCount > 0) === filled
}

/**
 * A blank line between two paragraphs stands for an empty paragraph, and an
 * empty paragraph at the end is doubled (the last one is never written).
 */
function restoreEmptyParagraphs(nodes: PMNode[], schema: Schema): PMNode[] {
  const out: PMNode[] = []
  nodes.forEach((node, i) => {
    out.push(node)
    if (!isParagraph(node, true)) return
    let j = i + 1
    while (j < nodes.length && isParagraph(nodes[j], false)) j++
    if (j < nodes.length && isParagraph(nodes[j], true)) out.push(schema.nodes.paragraph.create())
  })
  if (isParagraph(out[out.length - 1], false)) out.push(schema.nodes.paragraph.create())
  return out
}

/** Each line of a top-level paragraph is a paragraph of its own. */
function splitLines(nodes: PMNode[]): PMNode[] {
  const out: PMNode[] = []
  for (const node of nodes) {
    if (node.type.name !== 'paragraph' || !node.content.content.some((c) => c.type.name === 'hardBreak')) {
      out.push(node)
      continue
    }
    let line: PMNode[] = []
    node.forEach((child) => {
      if (child.type.name === 'hardBreak') {
        out.push(node.type.create(node.attrs, line))
        line = []
      } else {
        line.push(child)
      }
    })
    out.push(node.type.create(node.attrs, line))
  }
  return out
}

const INDENT_UNIT = /\u2003|\u00a0 {1,3}| {4}\u200b/y
const TAB_UNIT = /\u00a0 {1,3}| {4}\u200b/g

/** Leading em spaces (or the older space forms) of a top-level paragraph are its indent. */
function readIndent(node: PMNode): PMNode {
  const first = node.firstChild
  if (node.type.name !== 'paragraph' || !first?.isText) return node
  const text = first.text ?? ''
  const lead = text.charCodeAt(0)
  if (lead !== 0x2003 && lead !== 0xa0 && lead !== 0x20) return node
  let units = 0
  let end = 0
  INDENT_UNIT.lastIndex = 0
  for (let m = INDENT_UNIT.exec(text); m; m = INDENT_UNIT.exec(text)) {
    units++
    end = INDENT_UNIT.lastIndex
  }
  if (!units) return node
  const children: PMNode[] = []
  node.forEach((child, _offset, index) => {
    let value = child.isText ? (child.text ?? '') : null
    if (value === null) {
      children.push(child)
      return
    }
    if (index === 0) value = value.slice(end)
    value = value.replace(TAB_UNIT, '\t')
    if (value) children.push(node.type.schema.text(value, child.marks))
  })
  return node.type.create({ ...node.attrs, indent: clampIndent(Math.min(units, MAX_INDENT)) }, children)
}

/** The document of a note body. Always ends with an empty paragraph. */
export function parseBody(markdown: string, schema: Schema = bodySchema()): PMNode {
  const tokens = reader().parse(markdown, {})
  const blockReader = new BlockReader(schema, PMDOMParser.fromSchema(schema))
  blockReader.prepareHtml(tokens)
  const blocks = blockReader.blocks(tokens, 0, tokens.length)
  const top = splitLines(restoreEmptyParagraphs(blocks, schema)).map(readIndent)
  let doc = schema.topNodeType.createAndFill(null, top) ?? schema.topNodeType.create(null, top)
  if (!endsWithEmptyParagraph(doc)) doc = doc.copy(doc.content.addToEnd(schema.nodes.paragraph.create()))
  return doc
}
