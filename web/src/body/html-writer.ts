// Writes document nodes as HTML text straight from their render specs, with no
// DOM, so bodies can be written anywhere (the page, workers, Node). Newlines
// and "|" are written as character references, so the HTML never ends a
// Markdown HTML block early nor splits a table row.

import type { DOMOutputSpec, Mark, Node as PMNode } from '@tiptap/pm/model'

const TEXT_ESCAPES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '\n': '&#10;', '|': '&#124;' }
const ATTR_ESCAPES: Record<string, string> = { ...TEXT_ESCAPES, '"': '&quot;' }

export function escapeHtmlText(text: string): string {
  return /[&<>\n|]/.test(text) ? text.replace(/[&<>\n|]/g, (ch) => TEXT_ESCAPES[ch]) : text
}

export function escapeHtmlAttr(value: string): string {
  return /[&<>\n|"]/.test(value) ? value.replace(/[&<>\n|"]/g, (ch) => ATTR_ESCAPES[ch]) : value
}

const VOID_TAGS = new Set(['img', 'br', 'hr', 'input', 'col', 'wbr'])

type Attrs = Record<string, unknown>

function isAttrs(value: unknown): value is Attrs {
  return typeof value === 'object' && value !== null && !Array.isArray(value) && !('nodeType' in value)
}

const ATTRIBUTE_NAME = /^[a-zA-Z_:][-a-zA-Z0-9_:.]*$/

function openTag(tag: string, attrs: Attrs | null): string {
  let out = `<${tag}`
  if (attrs) {
    for (const [name, value] of Object.entries(attrs)) {
      if (value === null || value === undefined || value === false) continue
      if (!ATTRIBUTE_NAME.test(name)) continue
      out += ` ${name}="${escapeHtmlAttr(String(value))}"`
    }
  }
  return `${out}>`
}

/** Renders a spec; the content hole (0) is filled by `content()`. Returns [before hole, after hole]. */
function renderSpec(spec: DOMOutputSpec, content: () => string): string {
  if (typeof spec === 'string') return escapeHtmlText(spec)
  if (!Array.isArray(spec)) throw new Error('A node rendered a DOM element; bodies need plain render specs.')
  const [rawTag, ...rest] = spec as unknown as [string, ...unknown[]]
  const tag = rawTag.includes(' ') ? rawTag.slice(rawTag.indexOf(' ') + 1) : rawTag
  let index = 0
  let attrs: Attrs | null = null
  if (isAttrs(rest[0])) {
    attrs = rest[0]
    index = 1
  }
  let out = openTag(tag, attrs)
  if (VOID_TAGS.has(tag)) return out
  for (; index < rest.length; index++) {
    const child = rest[index]
    out += child === 0 ? content() : renderSpec(child as DOMOutputSpec, content)
  }
  return `${out}</${tag}>`
}

export function nodeToHtml(node: PMNode): string {
  if (node.isText) return inlineToHtmlFromNodes([node])
  const toDOM = node.type.spec.toDOM
  if (!toDOM) return ''
  return renderSpec(toDOM(node), () => (node.inlineContent ? inlineToHtml(node) : blocksToHtml(node)))
}

function blocksToHtml(parent: PMNode): string {
  let out = ''
  parent.forEach((child) => {
    out += nodeToHtml(child)
  })
  return out
}

export function inlineToHtml(parent: PMNode): string {
  const nodes: PMNode[] = []
  parent.forEach((child) => {
    nodes.push(child)
  })
  return inlineToHtmlFromNodes(nodes)
}

/** Inline nodes with their marks, opening and closing mark elements like a stack. */
function inlineToHtmlFromNodes(nodes: PMNode[]): string {
  let out = ''
  const open: { mark: Mark; close: string }[] = []
  for (const node of nodes) {
    let keep = 0
    while (keep < open.length && keep < node.marks.length && node.marks[keep].eq(open[keep].mark)) keep++
    while (open.length > keep) out += open.pop()!.close
    for (let i = keep; i < node.marks.length; i++) {
      const mark = node.marks[i]
      const [before, after] = markTags(mark)
      out += before
      open.push({ mark, close: after })
    }
    out += node.isText ? escapeHtmlText(node.text ?? '') : nodeToHtml(node)
  }
  while (open.length) out += open.pop()!.close
  return out
}

/** The opening and closing tags of a mark's element. */
const markTagCache = new WeakMap<Mark, [string, string]>()

export function markTags(mark: Mark): [string, string] {
  let tags = markTagCache.get(mark)
  if (!tags) {
    tags = renderMarkTags(mark)
    markTagCache.set(mark, tags)
  }
  return tags
}

function renderMarkTags(mark: Mark): [string, string] {
  const toDOM = mark.type.spec.toDOM
  if (!toDOM) return ['', '']
  const marker = '\u0000'
  const html = renderSpec(toDOM(mark, true), () => marker)
  const at = html.indexOf(marker)
  return at < 0 ? [html, ''] : [html.slice(0, at), html.slice(at + 1)]
}

/**
 * A block written as HTML inside Markdown: the node's HTML with its inner HTML
 * trimmed and set on its own lines between the opening and closing tag.
 */
export function htmlBlock(node: PMNode): string {
  const html = nodeToHtml(node)
  const openEnd = html.indexOf('>') + 1
  const closeStart = html.lastIndexOf('</')
  if (openEnd <= 0 || closeStart < openEnd) return html
  const inner = html.slice(openEnd, closeStart).trim()
  return `${html.slice(0, openEnd)}\n${inner ? `${inner}\n` : ''}${html.slice(closeStart)}`
}
