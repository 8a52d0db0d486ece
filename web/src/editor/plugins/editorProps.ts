// How the document answers the pointer and the clipboard: following links, pasting grids as
// tables, storing pasted and dropped pictures, copying pictures as PNG and text as plain text.

import type { EditorProps } from '@tiptap/pm/view'
import { Fragment, Slice, type Node as PMNode, type ResolvedPos, type Schema } from '@tiptap/pm/model'
import { NodeSelection, TextSelection, type EditorState } from '@tiptap/pm/state'
import type { EditorView } from '@tiptap/pm/view'
import { bodyToPlainText, parseBody, sanitizeBodyHtml } from '../../body'
import { importDroppedTable, isSpreadsheetFile } from '../../import/entry'
import { backend } from '../../shell/backend'
import { hasCtrl } from '../../shell/keys'
import { assetSrc, extensionFor, fileName } from '../saving/assets'
import { pastedGrid } from './grid'
import { canvasPngBlob, drawPart, loadImage } from '../nodeviews/canvasImage'

export interface EditorPropsOptions {
  reportError: (error: unknown) => void
  isPreview: () => boolean
  openLink: (href: string) => void
}

function linkAt(view: EditorView, pos: number): string | null {
  const $pos = view.state.doc.resolve(pos)
  const mark = [...$pos.marks(), ...($pos.nodeAfter?.marks ?? [])].find((m) => m.type.name === 'link')
  return mark ? String(mark.attrs.href ?? '') : null
}

function inCodeOrTable($pos: ResolvedPos): boolean {
  for (let d = $pos.depth; d > 0; d--) {
    const name = $pos.node(d).type.name
    if (name === 'table' || $pos.node(d).type.spec.code) return true
  }
  return false
}

/** A table whose first row is header cells, each cell one paragraph with the text. */
export function gridTable(schema: Schema, grid: string[][]): PMNode {
  const { table, tableRow, tableHeader, tableCell, paragraph } = schema.nodes
  const cell = (type: typeof tableCell, text: string) =>
    type.create(null, paragraph.create(null, text ? schema.text(text) : null))
  return table.create(
    null,
    grid.map((row, i) => tableRow.create(null, row.map((text) => cell(i === 0 ? tableHeader : tableCell, text)))),
  )
}

function imageFiles(list: FileList | null | undefined): File[] {
  return Array.from(list ?? []).filter((file) => file.type.startsWith('image/'))
}

/** Stores each picture and inserts it, in order, at `pos` (or the selection). */
async function insertPictures(view: EditorView, files: File[], pos: number | null, reportError: (e: unknown) => void) {
  for (const file of files) {
    try {
      const bytes = new Uint8Array(await file.arrayBuffer())
      const path = await backend.saveAsset(bytes, extensionFor(file))
      const image = view.state.schema.nodes.image.create({ src: path, alt: '' })
      const tr = view.state.tr
      if (pos === null) tr.replaceSelectionWith(image)
      else tr.insert(Math.min(pos, tr.doc.content.size), image)
      view.dispatch(tr.scrollIntoView())
    } catch (error) {
      reportError(error)
    }
  }
}

/** The highlight active at the caret, which pasted text takes on. */
function activeHighlight(state: EditorState) {
  const marks = state.storedMarks ?? state.selection.$from.marks()
  return marks.find((m) => m.type.name === 'highlight') ?? null
}

function withMark(fragment: Fragment, add: (node: PMNode) => PMNode): Fragment {
  const children: PMNode[] = []
  fragment.forEach((child) => children.push(add(child)))
  return Fragment.from(children)
}

async function copyPicture(view: EditorView, src: string, reportError: (e: unknown) => void): Promise<void> {
  const url = assetSrc(src)
  try {
    if (!url) throw new Error()
    const img = await loadImage(url)
    const blob = await canvasPngBlob(drawPart(img, 0, 0, img.naturalWidth, img.naturalHeight, img.naturalWidth, img.naturalHeight))
    await navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })])
  } catch {
    reportError(`${fileName(src)} source not found`)
  }
  view.focus()
}

/** How far below a code block a click in the margin still counts as a click on its last line. */
const CODE_MARGIN_PX = 4

/**
 * The position at the end of the top-level code block that a click at `y` in the margin falls
 * just below: within 4 px of its bottom edge and closer to it than to the next block.
 */
export function codeBlockEndAbove(view: EditorView, y: number): number | null {
  const blocks = Array.from(view.dom.children) as HTMLElement[]
  // The last block whose top is above the click.
  let low = 0
  let high = blocks.length - 1
  let found = -1
  while (low <= high) {
    const mid = (low + high) >> 1
    if (blocks[mid].getBoundingClientRect().top <= y) {
      found = mid
      low = mid + 1
    } else high = mid - 1
  }
  if (found < 0 || blocks[found].tagName !== 'PRE') return null
  const bottom = blocks[found].getBoundingClientRect().bottom
  if (y < bottom || y > bottom + CODE_MARGIN_PX) return null
  const next = blocks[found + 1]
  if (next && next.getBoundingClientRect().top - y < y - bottom) return null
  const pos = view.posAtDOM(blocks[found], 0)
  const $pos = view.state.doc.resolve(pos)
  const block = $pos.depth === 0 ? $pos.nodeAfter : $pos.parent
  if (!block || block.type.name !== 'codeBlock') return null
  const start = $pos.depth === 0 ? pos + 1 : $pos.start()
  return start + block.content.size
}

export function editorProps(options: EditorPropsOptions): EditorProps {
  return {
    attributes: { spellcheck: 'true', 'data-testid': 'prosemirror' },
    handleDOMEvents: {
      mousedown(view, event) {
        if (event.button !== 0 || !view.editable || event.target !== view.dom) return false
        const end = codeBlockEndAbove(view, event.clientY)
        if (end === null) return false
        event.preventDefault()
        view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, end)))
        view.focus()
        return true
      },
      click(view, event) {
        const anchor = (event.target as Element | null)?.closest?.('a[href]')
        if (!anchor || !view.dom.contains(anchor)) return false
        // The page itself never navigates; while editing a plain click only places the caret.
        event.preventDefault()
        if (options.isPreview() || hasCtrl(event)) options.openLink(anchor.getAttribute('href') ?? '')
        return true
      },
      auxclick(view, event) {
        if (event.button !== 1) return false
        const found = view.posAtCoords({ left: event.clientX, top: event.clientY })
        const href = found ? linkAt(view, found.pos) : null
        if (href === null) return false
        event.preventDefault()
        options.openLink(href)
        return true
      },
      copy(view, event) {
        const { selection } = view.state
        if (!(selection instanceof NodeSelection) || selection.node.type.name !== 'image') return false
        event.preventDefault()
        void copyPicture(view, String(selection.node.attrs.src), options.reportError)
        return true
      },
      dragover(view, event) {
        const files = event.dataTransfer?.items
        if (files && Array.from(files).some((item) => item.kind === 'file') && view.editable) {
          event.preventDefault()
          event.dataTransfer!.dropEffect = 'copy'
        }
        return false
      },
    },
    handlePaste(view, event) {
      const data = event.clipboardData
      if (!data) return false
      const pictures = imageFiles(data.files)
      if (pictures.length) {
        event.preventDefault()
        void insertPictures(view, pictures, null, options.reportError)
        return true
      }
      const text = data.getData('text/plain')
      if (text && !data.types.includes('text/html') && !inCodeOrTable(view.state.selection.$from)) {
        const grid = pastedGrid(text)
        if (grid) {
          event.preventDefault()
          view.dispatch(view.state.tr.replaceSelectionWith(gridTable(view.state.schema, grid)).scrollIntoView())
          return true
        }
      }
      return false
    },
    handleDrop(view, event, _slice, moved) {
      if (moved || !view.editable) return false
      const files = Array.from(event.dataTransfer?.files ?? [])
      const pictures = imageFiles(event.dataTransfer?.files)
      const tables = files.filter((file) => isSpreadsheetFile(file.name))
      if (!pictures.length && !tables.length) return false
      event.preventDefault()
      const at = view.posAtCoords({ left: event.clientX, top: event.clientY })
      if (pictures.length) void insertPictures(view, pictures, at ? at.pos : null, options.reportError)
      // A dropped spreadsheet becomes a table after the block under the pointer.
      for (const file of tables) void importDroppedTable(view, file, at ? at.pos : view.state.doc.content.size, options.reportError)
      return true
    },
    transformPastedHTML: (html) => sanitizeBodyHtml(html),
    transformPasted(slice, view) {
      // Text pasted while a highlight is active keeps the highlight.
      const highlight = activeHighlight(view.state)
      if (!highlight) return slice
      const mark = (node: PMNode): PMNode =>
        node.isText ? node.mark(highlight.addToSet(node.marks)) : node.copy(withMark(node.content, mark))
      return new Slice(withMark(slice.content, mark), slice.openStart, slice.openEnd)
    },
    clipboardTextSerializer: (slice, view) => bodyToPlainText(slice, view.state.schema),
    clipboardTextParser(text, $context, plain, view) {
      if (plain || $context.parent.type.spec.code) return null as unknown as Slice
      // Pasted plain text is read as Markdown and joins the line where it lands.
      const doc = parseBody(text, view.state.schema)
      let content = doc.content
      const last = doc.lastChild
      if (last && last.type.name === 'paragraph' && last.childCount === 0 && doc.childCount > 1) {
        content = content.cut(0, content.size - last.nodeSize)
      }
      const open = content.firstChild?.isTextblock && content.lastChild?.isTextblock ? 1 : 0
      return new Slice(content, open, open)
    },
  }
}
