// Reads a note body written in the editor's Markdown dialect back into a
// document: markdown-it renders HTML into an inert document, a few passes fix
// what Markdown cannot say, and the schema's parse rules keep only what the
// document model knows (no script or event handler survives).

import { DOMParser as PMDOMParser, type Node as PMNode, type Schema } from '@tiptap/pm/model'
import MarkdownIt from 'markdown-it'
import { bodySchema, clampIndent, endsWithEmptyParagraph, MARKDOWN_IMAGE_ATTR, setMarkdownImageToken } from './schema'

const BLOCK_TAGS = new Set([
  'P', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'UL', 'OL', 'LI', 'BLOCKQUOTE', 'PRE', 'TABLE', 'THEAD', 'TBODY',
  'TFOOT', 'TR', 'TD', 'TH', 'DIV', 'HR', 'IMG', 'COLGROUP', 'COL', 'LABEL',
])
/** Elements that hold only blocks, so whitespace between their children means nothing. */
const BLOCK_CONTAINERS = new Set(['BODY', 'UL', 'OL', 'BLOCKQUOTE', 'TABLE', 'THEAD', 'TBODY', 'TFOOT', 'TR', 'COLGROUP', 'DIV'])
/** Blocks that may not stay inside a paragraph. */
const LIFTED_TAGS = new Set(['IMG', 'DIV', 'TABLE', 'UL', 'OL', 'PRE', 'BLOCKQUOTE', 'HR', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6'])

let markdownIt: MarkdownIt | null = null

function reader(): MarkdownIt {
  if (markdownIt) return markdownIt
  const md = new MarkdownIt({ html: true, linkify: true, breaks: true, langPrefix: 'language-' })
  // Only addresses with a scheme become links; "example.com" stays text.
  md.linkify.set({ fuzzyLink: false, fuzzyEmail: false, fuzzyIP: false })
  // Keep link targets exactly as written; safety is checked by the schema.
  md.normalizeLink = (url) => url
  md.normalizeLinkText = (url) => url
  const { escapeHtml, unescapeAll } = md.utils
  const withoutNewline = (html: string) => (html.endsWith('\n') ? html.slice(0, -1) : html)
  const renderToken = md.renderer.renderToken.bind(md.renderer)
  md.renderer.renderToken = (tokens, idx, options) => withoutNewline(renderToken(tokens, idx, options))
  md.renderer.rules.hardbreak = () => '<br>'
  md.renderer.rules.softbreak = () => '<br>'
  md.renderer.rules.code_block = (tokens, idx) =>
    `<pre><code>${escapeHtml(withoutNewline(tokens[idx].content))}</code></pre>`
  md.renderer.rules.fence = (tokens, idx) => {
    const token = tokens[idx]
    const info = token.info ? unescapeAll(token.info).trim() : ''
    const language = info.split(/\s+/)[0]
    const code = withoutNewline(token.content)
    if (language === 'diagram') return `<pre data-diagram-fence="">${escapeHtml(code)}</pre>`
    const cls = language ? ` class="language-${escapeHtml(language)}"` : ''
    return `<pre><code${cls}>${escapeHtml(code)}</code></pre>`
  }
  md.renderer.rules.image = (tokens, idx, options, env, self) => {
    const token = tokens[idx]
    token.attrSet('alt', plainText(token.children ?? []))
    token.attrSet(MARKDOWN_IMAGE_ATTR, String((env as ReaderEnv).imageToken))
    const title = token.attrGet('title')
    if (title !== null) {
      token.attrs = (token.attrs ?? []).filter(([name]) => name !== 'title')
      applyGeometry(token, title)
    }
    return self.renderToken(tokens, idx, options)
  }
  markdownIt = md
  return md
}

type InlineToken = { type: string; content: string; children: InlineToken[] | null }

/** The text of an image's description; escapes and references count as their characters. */
function plainText(tokens: InlineToken[]): string {
  let text = ''
  for (const token of tokens) {
    if (token.type === 'text' || token.type === 'text_special' || token.type === 'code_inline') text += token.content
    else if (token.type === 'image') text += plainText(token.children ?? [])
    else if (token.type === 'softbreak' || token.type === 'hardbreak') text += '\n'
  }
  return text
}

interface ReaderEnv {
  imageToken: string
}

/** The title of a Markdown image carries its size and placement: "w|r|dx|dy|refW". */
function applyGeometry(token: { attrSet(name: string, value: string): void }, title: string): void {
  const parts = title.split('|')
  const decimal = (v: string | undefined) => (v !== undefined && /^-?\d+(\.\d+)?$/.test(v.trim()) ? Number(v) : 0)
  if (/^\d+$/.test(parts[0])) token.attrSet('width', parts[0])
  const rotate = decimal(parts[1])
  if (rotate) token.attrSet('style', `transform: rotate(${rotate}deg)`)
  const dx = decimal(parts[2])
  const dy = decimal(parts[3])
  const refW = Math.max(decimal(parts[4]), 0)
  if (dx) token.attrSet('data-dx', String(dx))
  if (dy) token.attrSet('data-dy', String(dy))
  if (refW) token.attrSet('data-ref-w', String(refW))
}

// ---- passes over the rendered HTML -------------------------------------------

function isElement(node: Node | null): node is Element {
  return !!node && node.nodeType === 1
}

function isText(node: Node | null): node is Text {
  return !!node && node.nodeType === 3
}

function insidePre(node: Node): boolean {
  for (let p = node.parentNode; p; p = p.parentNode) if (isElement(p) && p.tagName === 'PRE') return true
  return false
}

/**
 * Newlines outside code are layout of the HTML text, not content: those next
 * to a tag go, others become spaces; whitespace between blocks goes too.
 */
function cleanWhitespace(root: Element): void {
  const doc = root.ownerDocument
  const walker = doc.createTreeWalker(root, 4 /* NodeFilter.SHOW_TEXT */)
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
      const parent = text.parentElement
      const prev = text.previousSibling
      const next = text.nextSibling
      const besideBlock = (isElement(prev) && BLOCK_TAGS.has(prev.tagName)) || (isElement(next) && BLOCK_TAGS.has(next.tagName))
      if ((parent && BLOCK_CONTAINERS.has(parent.tagName)) || besideBlock) text.remove()
    }
  }
}

/** Moves block elements out of the paragraph that holds them, splitting it. */
function liftBlocks(root: Element): void {
  for (const el of Array.from(root.querySelectorAll('p > *'))) {
    if (!LIFTED_TAGS.has(el.tagName)) continue
    const paragraph = el.parentElement!
    const before = paragraph.cloneNode(false) as Element
    while (paragraph.firstChild && paragraph.firstChild !== el) before.appendChild(paragraph.firstChild)
    if (before.childNodes.length) paragraph.before(before)
    paragraph.before(el)
    if (!paragraph.childNodes.length) paragraph.remove()
  }
}

const TASK_PREFIX = /^\[( |x|X)\](?:[ \t]+|$)/

/** The first text of a list item, where a task's "[ ] " sits. */
function itemLead(item: Element): Text | null {
  const first = item.firstChild
  if (isText(first)) return first
  if (isElement(first) && first.tagName === 'P' && isText(first.firstChild)) return first.firstChild
  return null
}

/** Items written "- [ ] …" become task items; runs of them become task lists. */
function readTaskLists(root: Element): void {
  const lists = Array.from(root.querySelectorAll('ul')).filter((ul) => !ul.hasAttribute('data-type'))
  for (const list of lists) {
    const items = Array.from(list.children).filter((c) => c.tagName === 'LI')
    const tasks = items.map((item) => {
      const lead = itemLead(item)
      const match = lead ? TASK_PREFIX.exec(lead.data) : null
      return match && lead ? { item, lead, match } : null
    })
    if (!tasks.some(Boolean)) continue
    for (const task of tasks) {
      if (!task) continue
      const { item, lead, match } = task
      lead.data = lead.data.slice(match[0].length)
      if (lead.data === '') lead.remove()
      item.setAttribute('data-type', 'taskItem')
      item.setAttribute('data-checked', match[1] === ' ' ? 'false' : 'true')
      const content = item.ownerDocument.createElement('div')
      while (item.firstChild) content.appendChild(item.firstChild)
      item.appendChild(content)
    }
    splitMixedList(list, tasks.map(Boolean))
  }
}

/** A list mixing task items and plain items becomes consecutive lists of one kind each. */
function splitMixedList(list: Element, isTask: boolean[]): void {
  const items = Array.from(list.children).filter((c) => c.tagName === 'LI')
  let current: Element | null = null
  let currentKind: boolean | null = null
  let anchor: Element = list
  items.forEach((item, i) => {
    if (currentKind !== isTask[i] || !current) {
      current = list.cloneNode(false) as Element
      if (isTask[i]) current.setAttribute('data-type', 'taskList')
      anchor.after(current)
      anchor = current
      currentKind = isTask[i]
    }
    current.appendChild(item)
  })
  list.remove()
}

function isEmptyParagraph(node: Element | null): boolean {
  return !!node && node.tagName === 'P' && node.childNodes.length === 0
}

function isFilledParagraph(node: Element | null): boolean {
  return !!node && node.tagName === 'P' && node.childNodes.length > 0
}

/**
 * A blank line between two paragraphs stands for an empty paragraph, and an
 * empty paragraph at the end is doubled (the last one is never written).
 */
function restoreEmptyParagraphs(root: Element): void {
  const children = Array.from(root.children)
  children.forEach((child, i) => {
    if (!isFilledParagraph(child)) return
    let j = i + 1
    while (j < children.length && isEmptyParagraph(children[j])) j++
    if (j < children.length && isFilledParagraph(children[j])) {
      child.after(root.ownerDocument.createElement('p'))
    }
  })
  if (isEmptyParagraph(root.lastElementChild)) root.appendChild(root.ownerDocument.createElement('p'))
}

/** Each line of a top-level paragraph is a paragraph of its own. */
function splitLines(root: Element): void {
  for (const paragraph of Array.from(root.children)) {
    if (paragraph.tagName !== 'P' || !paragraph.querySelector('br')) continue
    const pieces: Element[] = []
    let piece = paragraph.cloneNode(false) as Element
    let clones = new Map<Element, Element>()
    const place = (node: Node, path: Element[]) => {
      let target: Element = piece
      for (const ancestor of path) {
        let clone = clones.get(ancestor)
        if (!clone) {
          clone = ancestor.cloneNode(false) as Element
          target.appendChild(clone)
          clones.set(ancestor, clone)
        }
        target = clone
      }
      target.appendChild(node.cloneNode(true))
    }
    const walk = (node: Element, path: Element[]) => {
      for (const child of Array.from(node.childNodes)) {
        if (isElement(child) && child.tagName === 'BR') {
          pieces.push(piece)
          piece = paragraph.cloneNode(false) as Element
          clones = new Map()
        } else if (isElement(child) && child.querySelector('br')) {
          walk(child, [...path, child])
        } else {
          place(child, path)
        }
      }
    }
    walk(paragraph, [])
    pieces.push(piece)
    paragraph.replaceWith(...pieces)
  }
}

const INDENT_UNIT = /\u2003|\u00a0 {1,3}| {4}\u200b/y
const TAB_UNIT = /\u00a0 {1,3}| {4}\u200b/g

/** Leading em spaces (or the older space forms) of a top-level paragraph are its indent. */
function readIndents(root: Element): void {
  for (const paragraph of Array.from(root.children)) {
    if (paragraph.tagName !== 'P') continue
    const lead = paragraph.firstChild
    if (!isText(lead)) continue
    let units = 0
    let end = 0
    INDENT_UNIT.lastIndex = 0
    for (let m = INDENT_UNIT.exec(lead.data); m; m = INDENT_UNIT.exec(lead.data)) {
      units++
      end = INDENT_UNIT.lastIndex
    }
    if (!units) continue
    lead.data = lead.data.slice(end)
    if (lead.data === '') lead.remove()
    if (!paragraph.hasAttribute('data-indent')) paragraph.setAttribute('data-indent', String(clampIndent(units)))
    const walker = paragraph.ownerDocument.createTreeWalker(paragraph, 4)
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      const text = n as Text
      if (TAB_UNIT.test(text.data)) text.data = text.data.replace(TAB_UNIT, '\t')
      TAB_UNIT.lastIndex = 0
    }
  }
}

// ---- entry points -------------------------------------------------------------

let inertDocument: Document | null = null

/**
 * A body element of an inert document (one with no window): nothing parsed
 * into it loads, runs or fires events. The document is made once.
 */
function inertBody(html: string): HTMLElement {
  if (typeof document === 'undefined') throw new Error('Reading a note body needs a DOM.')
  inertDocument ??= document.implementation.createHTMLDocument('')
  const body = inertDocument.createElement('body')
  body.innerHTML = html
  return body
}

/** The HTML of a body after all the reader's passes, ready for the schema's parse rules. */
export function bodyToEditorHtml(markdown: string): { body: HTMLElement; imageToken: string } {
  const imageToken = randomToken()
  const env: ReaderEnv = { imageToken }
  const html = reader().render(markdown, env)
  const body = inertBody(html)
  cleanWhitespace(body)
  readTaskLists(body)
  liftBlocks(body)
  restoreEmptyParagraphs(body)
  splitLines(body)
  readIndents(body)
  return { body, imageToken }
}

/** The document of a note body. Always ends with an empty paragraph. */
export function parseBody(markdown: string, schema: Schema = bodySchema()): PMNode {
  const { body, imageToken } = bodyToEditorHtml(markdown)
  setMarkdownImageToken(imageToken)
  let doc: PMNode
  try {
    doc = PMDOMParser.fromSchema(schema).parse(body, { preserveWhitespace: 'full' })
  } finally {
    setMarkdownImageToken('')
  }
  if (!endsWithEmptyParagraph(doc)) {
    doc = doc.copy(doc.content.addToEnd(schema.nodes.paragraph.create()))
  }
  return doc
}

function randomToken(): string {
  const bytes = new Uint8Array(12)
  globalThis.crypto.getRandomValues(bytes)
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('')
}
