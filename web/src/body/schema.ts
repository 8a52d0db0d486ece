// The document model of a note body: TipTap's starter nodes and marks, lists,
// tables, code with highlighting, and the editor's own nodes and marks.

import {
  Extension,
  getSchema,
  isValidCSSStyleValue,
  Mark,
  mergeAttributes,
  Node,
  type Extensions,
  type NodeViewRenderer,
} from '@tiptap/core'
import { CodeBlockLowlight } from '@tiptap/extension-code-block-lowlight'
import { Highlight } from '@tiptap/extension-highlight'
import { Link } from '@tiptap/extension-link'
import { ListItem, TaskItem, TaskList } from '@tiptap/extension-list'
import { Paragraph } from '@tiptap/extension-paragraph'
import { Table, TableCell, TableHeader, TableRow } from '@tiptap/extension-table'
import { Color, TextStyle } from '@tiptap/extension-text-style'
import type { Node as PMNode, Schema } from '@tiptap/pm/model'
import { Plugin, PluginKey } from '@tiptap/pm/state'
import { StarterKit } from '@tiptap/starter-kit'
import { common, createLowlight } from 'lowlight'
import { normalizeChartKind, normalizeChartSource, parseChartValues, sampleChartData, type ChartKind } from './chart-data'
import { blankDiagram, normalizeDiagram, parseDiagram } from '../diagrams/model'
import { isSafeSource } from './urls'

export const MAX_INDENT = 8

export const SHAPE_VARIANTS = [
  'rectangle', 'rounded', 'pill', 'circle', 'ellipse', 'diamond', 'parallelogram', 'hexagon', 'triangle',
] as const
export type ShapeVariant = (typeof SHAPE_VARIANTS)[number]

export function clampIndent(value: unknown): number {
  const n = typeof value === 'number' ? value : Number.parseInt(String(value ?? ''), 10)
  return Number.isFinite(n) ? Math.min(Math.max(Math.trunc(n), 0), MAX_INDENT) : 0
}

/**
 * An attribute read by its node's parse rule as a whole (TipTap would
 * otherwise read each attribute from the element attribute of its name).
 */
function ruleAttr(defaultValue: unknown) {
  return { default: defaultValue, rendered: false, parseHTML: () => null }
}

function roundedNumber(value: string | null, fallback: number): number {
  if (value === null || !/^-?\d+(\.\d+)?$/.test(value.trim())) return fallback
  return Number(value.trim())
}

/** A top-level paragraph carries an indent level of 0 to 8 steps of 2 em. */
const IndentedParagraph = Paragraph.extend({
  addAttributes() {
    return {
      indent: {
        default: 0,
        parseHTML: (el) => clampIndent(el.getAttribute('data-indent')),
        renderHTML: (attrs) =>
          attrs.indent ? { 'data-indent': String(attrs.indent), style: `margin-left: ${attrs.indent * 2}em` } : {},
      },
    }
  },
})

/** The element holding a task item's blocks: its own div when written as HTML, else the item. */
function taskItemContent(item: Element): Element {
  return Array.from(item.children).find((child) => child.tagName === 'DIV') ?? item
}

/** List items and task items may start with a heading. */
const BodyListItem = ListItem.extend({ content: '(paragraph | heading) block*' })
const BodyTaskItem = TaskItem.extend({
  content: '(paragraph | heading) block*',
  parseHTML() {
    return [
      {
        tag: 'li[data-type="taskItem"]',
        priority: 51,
        contentElement: (el: HTMLElement) => taskItemContent(el) as HTMLElement,
      },
    ]
  },
}).configure({ nested: true })

/** Whether a list is written tight (items on consecutive lines) or loose. */
const TightLists = Extension.create({
  name: 'tightLists',
  addGlobalAttributes() {
    return [
      {
        types: ['bulletList', 'orderedList', 'taskList'],
        attributes: {
          tight: {
            default: true,
            parseHTML: (el) =>
              el.hasAttribute('data-tight') ? el.getAttribute('data-tight') !== 'false' : !hasItemParagraphs(el),
            renderHTML: (attrs) => ({ 'data-tight': attrs.tight ? 'true' : 'false' }),
          },
        },
      },
    ]
  },
})

function hasItemParagraphs(list: HTMLElement): boolean {
  for (const item of Array.from(list.children)) {
    const content = item.getAttribute('data-type') === 'taskItem' ? taskItemContent(item) : item
    if (Array.from(content.children).some((child) => child.tagName === 'P')) return true
  }
  return false
}

/** Text typed at the end of a link stays outside it ("the textbook." keeps its full stop plain). */
const BodyLink = Link.extend({ inclusive: false })

/** A highlight without a colour reads back as null, not as an empty colour. */
const BodyHighlight = Highlight.extend({
  addAttributes() {
    return {
      color: {
        default: null,
        parseHTML: (el) => {
          const value = el.getAttribute('data-color') || /(?:^|;)\s*background-color\s*:\s*([^;]+)/i.exec(el.getAttribute('style') ?? '')?.[1]
          return value ? value.trim() : null
        },
        renderHTML: (attrs) =>
          attrs.color && isValidCSSStyleValue(attrs.color)
            ? { 'data-color': attrs.color, style: `background-color: ${attrs.color}; color: inherit` }
            : {},
      },
    }
  },
}).configure({ multicolor: true })

/**
 * The attributes of a picture written as an <img> element: the width from
 * its style or width attribute, the rotation from a rotate() transform, the
 * offsets from data attributes. Null when its source may not be shown (data:
 * addresses are taken from Markdown only).
 */
export function imageAttrsFromHtml(get: AttrReader): Record<string, unknown> | null {
  const src = get('src') ?? ''
  if (!isSafeSource(src, false)) return null
  const style = get('style') ?? ''
  const styleWidth = /(?:^|;)\s*width\s*:\s*(\d+(?:\.\d+)?)px/i.exec(style)
  const attrWidth = get('width')
  const widthText = styleWidth?.[1] ?? (attrWidth && /^\d+(\.\d+)?$/.test(attrWidth) ? attrWidth : null)
  const rotation = /rotate\(\s*(-?\d+(?:\.\d+)?)deg\s*\)/i.exec(style)
  return {
    src,
    alt: get('alt') ?? '',
    title: get('title'),
    width: widthText === null ? null : Math.round(Number(widthText)),
    rotate: rotation ? Number(rotation[1]) : 0,
    dx: roundedNumber(get('data-dx'), 0),
    dy: roundedNumber(get('data-dy'), 0),
    refW: Math.max(roundedNumber(get('data-ref-w'), 0), 0),
  }
}

type AttrReader = (name: string) => string | null

/**
 * Until charts, diagrams and media are drawn, the editor shows each as a
 * labelled box; their stored form (renderHTML) is unchanged.
 */
function labelledBox(kind: string, label: (node: PMNode) => string): NodeViewRenderer {
  return ({ node }) => {
    const dom = document.createElement('div')
    dom.className = `body-block-box body-block-${kind}`
    dom.contentEditable = 'false'
    dom.textContent = label(node)
    return {
      dom,
      update: (next) => {
        if (next.type !== node.type) return false
        dom.textContent = label(next)
        return true
      },
    }
  }
}

function fileName(path: string): string {
  return path.split(/[\\/]/).pop() || path
}

/** A video or audio block; null when its address may not be loaded. */
export function mediaAttrsFromHtml(get: AttrReader): Record<string, unknown> | null {
  const src = get('data-src') ?? ''
  if (!isSafeSource(src, false)) return null
  return { kind: get('data-media') === 'audio' ? 'audio' : 'video', src }
}

export function shapeAttrsFromHtml(get: AttrReader): Record<string, unknown> {
  const variant = get('data-shape') as ShapeVariant
  return {
    variant: SHAPE_VARIANTS.includes(variant) ? variant : 'rectangle',
    dx: Math.round(roundedNumber(get('data-dx'), 0)),
    dy: Math.round(roundedNumber(get('data-dy'), 0)),
  }
}

export function chartAttrsFromHtml(get: AttrReader): Record<string, unknown> {
  return {
    kind: normalizeChartKind(get('data-chart')),
    title: get('data-title') ?? '',
    source: normalizeChartSource(get('data-source')),
    data: parseChartValues(get('data-values')),
  }
}

export const Image = Node.create({
  name: 'image',
  group: 'block',
  atom: true,
  draggable: true,
  addAttributes() {
    return {
      src: ruleAttr(''),
      alt: ruleAttr(''),
      title: ruleAttr(null),
      width: ruleAttr(null),
      rotate: ruleAttr(0),
      dx: ruleAttr(0),
      dy: ruleAttr(0),
      refW: ruleAttr(0),
    }
  },
  parseHTML() {
    return [
      {
        tag: 'img[src]',
        getAttrs: (el) => imageAttrsFromHtml((name) => el.getAttribute(name)) ?? false,
      },
    ]
  },
  renderHTML({ node }) {
    const a = node.attrs
    const attrs: Record<string, string> = { src: a.src, alt: a.alt ?? '' }
    if (a.title) attrs.title = a.title
    const style: string[] = []
    if (a.width) style.push(`width: ${a.width}px`)
    if (a.rotate) style.push(`transform: rotate(${a.rotate}deg)`)
    if (style.length) attrs.style = style.join('; ')
    if (a.dx) attrs['data-dx'] = String(a.dx)
    if (a.dy) attrs['data-dy'] = String(a.dy)
    if (a.refW) attrs['data-ref-w'] = String(a.refW)
    return ['img', attrs]
  },
})

export const Media = Node.create({
  name: 'media',
  group: 'block',
  atom: true,
  draggable: true,
  addAttributes() {
    return {
      kind: ruleAttr('video'),
      src: ruleAttr(''),
    }
  },
  parseHTML() {
    return [
      {
        tag: 'div[data-media]',
        getAttrs: (el) => mediaAttrsFromHtml((name) => el.getAttribute(name)) ?? false,
      },
    ]
  },
  renderHTML({ node }) {
    return ['div', { 'data-media': node.attrs.kind, 'data-src': node.attrs.src, class: 'media-node-html' }]
  },
  addNodeView() {
    return labelledBox('media', (node) => `${node.attrs.kind === 'audio' ? 'Audio' : 'Video'}: ${fileName(node.attrs.src)}`)
  },
})

export const Shape = Node.create({
  name: 'shape',
  group: 'block',
  content: 'paragraph+',
  defining: true,
  addAttributes() {
    return {
      variant: ruleAttr('rectangle'),
      dx: ruleAttr(0),
      dy: ruleAttr(0),
    }
  },
  parseHTML() {
    return [
      {
        tag: 'div[data-shape]',
        getAttrs: (el) => shapeAttrsFromHtml((name) => el.getAttribute(name)),
      },
    ]
  },
  renderHTML({ node }) {
    const { variant, dx, dy } = node.attrs
    const attrs: Record<string, string> = { 'data-shape': variant }
    if (dx || dy) {
      attrs['data-dx'] = String(dx)
      attrs['data-dy'] = String(dy)
    }
    attrs.class = `shape-node shape-${variant}`
    return ['div', attrs, 0]
  },
})

export const Chart = Node.create({
  name: 'chart',
  group: 'block',
  atom: true,
  draggable: true,
  addAttributes() {
    return {
      kind: ruleAttr('bar' satisfies ChartKind),
      title: ruleAttr(''),
      source: ruleAttr(null),
      data: ruleAttr(sampleChartData()),
    }
  },
  parseHTML() {
    return [
      {
        tag: 'div[data-chart]',
        getAttrs: (el) => chartAttrsFromHtml((name) => el.getAttribute(name)),
      },
    ]
  },
  renderHTML({ node }) {
    const { kind, title, source, data } = node.attrs
    const attrs: Record<string, string> = { 'data-chart': kind }
    if (title) attrs['data-title'] = title
    if (source !== null && source !== undefined) attrs['data-source'] = String(source)
    attrs['data-values'] = JSON.stringify(data)
    attrs.class = 'chart-node-html'
    return ['div', attrs]
  },
  addNodeView() {
    return labelledBox('chart', (node) => `Chart (${node.attrs.kind})${node.attrs.title ? `: ${node.attrs.title}` : ''}`)
  },
})

export const Diagram = Node.create({
  name: 'diagram',
  group: 'block',
  atom: true,
  draggable: true,
  addAttributes() {
    return { data: ruleAttr(blankDiagram()) }
  },
  parseHTML() {
    return [
      {
        tag: 'div[data-diagram]',
        getAttrs: (el) => ({ data: parseDiagram(el.getAttribute('data-diagram') ?? '') }),
      },
      {
        // The reader turns a "diagram" fence into this element.
        tag: 'pre[data-diagram-fence]',
        priority: 60,
        getAttrs: (el) => ({ data: parseDiagram(el.textContent ?? '') }),
      },
    ]
  },
  renderHTML({ node }) {
    return ['div', { 'data-diagram': JSON.stringify(normalizeDiagram(node.attrs.data)), class: 'diagram-node-html' }]
  },
  addNodeView() {
    return labelledBox('diagram', (node) => {
      const shapes = Array.isArray(node.attrs.data?.nodes) ? node.attrs.data.nodes.length : 0
      return shapes ? `Diagram: ${shapes} shape${shapes === 1 ? '' : 's'}` : 'Empty diagram'
    })
  },
})

export const Variable = Node.create({
  name: 'variable',
  group: 'inline',
  inline: true,
  atom: true,
  selectable: true,
  addAttributes() {
    return { name: ruleAttr('variable') }
  },
  parseHTML() {
    return [
      {
        tag: 'span[data-variable]',
        priority: 60,
        getAttrs: (el) => ({ name: el.getAttribute('data-variable') || 'variable' }),
      },
    ]
  },
  renderHTML({ node }) {
    return ['span', { 'data-variable': node.attrs.name, class: 'variable-chip' }, node.attrs.name]
  },
  renderText({ node }) {
    return node.attrs.name
  },
})

/** Blacked-out text: never extended by typing next to it, and carries no other mark. */
export const Redaction = Mark.create({
  name: 'redaction',
  inclusive: false,
  excludes: '_',
  parseHTML() {
    return [{ tag: 'span[data-redacted]', priority: 60 }]
  },
  renderHTML({ HTMLAttributes }) {
    return ['span', mergeAttributes(HTMLAttributes, { 'data-redacted': '', class: 'redacted' }), 0]
  },
})

/** The document always ends with an empty paragraph. */
export const TrailingParagraph = Extension.create({
  name: 'trailingParagraph',
  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: new PluginKey('trailingParagraph'),
        appendTransaction: (_trs, _old, state) => {
          if (endsWithEmptyParagraph(state.doc)) return null
          const paragraph = state.schema.nodes.paragraph.create()
          return state.tr.insert(state.doc.content.size, paragraph).setMeta('addToHistory', false)
        },
      }),
    ]
  },
})

export function endsWithEmptyParagraph(doc: PMNode): boolean {
  const last = doc.lastChild
  return !!last && last.type.name === 'paragraph' && last.childCount === 0 && !last.attrs.indent
}

export interface BodyExtensionOptions {
  /** Keep the trailing empty paragraph after every change (the editor wants this; a bare schema does not need it). */
  trailingParagraph?: boolean
}

const sharedLowlight = createLowlight(common)

export function createBodyExtensions(options: BodyExtensionOptions = {}): Extensions {
  const extensions: Extensions = [
    StarterKit.configure({
      paragraph: false,
      listItem: false,
      codeBlock: false,
      trailingNode: false,
      link: false,
    }),
    BodyLink.configure({
      openOnClick: false,
      autolink: true,
      protocols: ['duzarer'],
      HTMLAttributes: { target: null, rel: null, class: null },
    }),
    IndentedParagraph,
    BodyListItem,
    TaskList,
    BodyTaskItem,
    TightLists,
    CodeBlockLowlight.configure({ lowlight: sharedLowlight }),
    Table.configure({ resizable: false }),
    TableRow,
    TableHeader,
    TableCell,
    BodyHighlight,
    TextStyle,
    Color,
    Image,
    Media,
    Shape,
    Chart,
    Diagram,
    Variable,
    Redaction,
  ]
  if (options.trailingParagraph) extensions.push(TrailingParagraph)
  return extensions
}

let cachedSchema: Schema | null = null

/** The schema of a note body, built once. */
export function bodySchema(): Schema {
  cachedSchema ??= getSchema(createBodyExtensions())
  return cachedSchema
}
