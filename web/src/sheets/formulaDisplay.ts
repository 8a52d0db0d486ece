// Formulas in the page: every formula cell shows its value, except the one holding the caret in
// an editable page, which shows its formula with each reference underlined in a colour and the
// cells it refers to tinted in the same colour. While that formula is being written, a click
// on another cell of the table puts the cell's reference in, and a drag makes it a range.

import { Plugin, PluginKey, TextSelection, type EditorState } from '@tiptap/pm/state'
import { Decoration, DecorationSet, type EditorView } from '@tiptap/pm/view'
import { TableMap } from '@tiptap/pm/tables'
import type { Node as PMNode } from '@tiptap/pm/model'
import { formulaReferences, referenceSlot } from './formulaRefs'
import { refName } from './refs'
import { cellAround, cellText, docTables, tableValues } from './tableDoc'

export const REFERENCE_COLOURS = 4

export const formulaDisplayKey = new PluginKey('formulaDisplay')

/** The formula cell being edited: the caret (or the whole selection) inside one cell starting with "=". */
function editedCell(state: EditorState) {
  const { $from, $to } = state.selection
  const cell = cellAround($from)
  if (!cell || $to.pos > cell.pos + cell.node.nodeSize) return null
  return cellText(cell.node).trimStart().startsWith('=') ? cell : null
}

function valueWidget(value: string, formula: string): HTMLElement {
  const span = document.createElement('span')
  span.className = value.startsWith('#') ? 'formula-value formula-error' : 'formula-value'
  span.textContent = value
  span.title = formula
  return span
}

function tableDecorations(table: { node: PMNode; pos: number }, edited: number | null, decorations: Decoration[]): void {
  const values = tableValues(table.node)
  const map = TableMap.get(table.node)
  table.node.descendants((cell, offset) => {
    const role = cell.type.spec.tableRole
    if (role !== 'cell' && role !== 'header_cell') return true
    const pos = table.pos + 1 + offset
    if (pos === edited) {
      referenceDecorations(table, map, cell, pos, decorations)
      return false
    }
    const rect = map.findCell(offset)
    const value = values?.[rect.top]?.[rect.left]
    if (value === null || value === undefined) return false
    const formula = cellText(cell).trim()
    decorations.push(Decoration.node(pos, pos + cell.nodeSize, { class: 'formula-cell' }))
    decorations.push(Decoration.inline(pos + 1, pos + cell.nodeSize - 1, { class: 'formula-source' }))
    decorations.push(Decoration.widget(pos + 2, () => valueWidget(value, formula), { side: -1, key: `${value}\u0000${formula}`, ignoreSelection: true }))
    return false
  })
}

/** The edited formula's references, underlined, and the cells they name, tinted. */
function referenceDecorations(table: { node: PMNode; pos: number }, map: TableMap, cell: PMNode, pos: number, decorations: Decoration[]): void {
  const first = cell.firstChild
  if (!first?.isTextblock) return
  const text = cellText(cell)
  const blockEnd = first.content.size
  formulaReferences(text).forEach((ref, i) => {
    const colour = `formula-ref-${i % REFERENCE_COLOURS}`
    if (ref.end <= blockEnd) decorations.push(Decoration.inline(pos + 2 + ref.start, pos + 2 + ref.end, { class: `formula-ref ${colour}` }))
    const top = Math.max(0, Math.min(ref.from.row, ref.to.row))
    const bottom = Math.min(map.height - 1, Math.max(ref.from.row, ref.to.row))
    const left = Math.max(0, Math.min(ref.from.col, ref.to.col))
    const right = Math.min(map.width - 1, Math.max(ref.from.col, ref.to.col))
    const tinted = new Set<number>()
    for (let r = top; r <= bottom; r++)
      for (let c = left; c <= right; c++) {
        const offset = map.map[r * map.width + c]
        if (tinted.has(offset)) continue
        tinted.add(offset)
        const at = table.pos + 1 + offset
        const node = table.node.nodeAt(offset)!
        decorations.push(Decoration.node(at, at + node.nodeSize, { class: `formula-tint ${colour}` }))
      }
  })
}

function buildDecorations(state: EditorState, editable: boolean): DecorationSet {
  const edited = editable ? (editedCell(state)?.pos ?? null) : null
  const decorations: Decoration[] = []
  for (const table of docTables(state.doc)) {
    if (tableValues(table.node) || (edited !== null && edited > table.pos && edited < table.pos + table.node.nodeSize))
      tableDecorations(table, edited, decorations)
  }
  return DecorationSet.create(state.doc, decorations)
}

// ---- picking references with the mouse ----

interface Pick {
  tablePos: number
  anchor: string
  /** The inserted reference's range in the document. */
  from: number
  to: number
}

function cellAtPointer(view: EditorView, event: MouseEvent) {
  const hit = view.posAtCoords({ left: event.clientX, top: event.clientY })
  if (!hit) return null
  return cellAround(view.state.doc.resolve(hit.inside >= 0 ? hit.inside + 1 : hit.pos))
}

function replaceReference(view: EditorView, pick: Pick, text: string): void {
  const tr = view.state.tr.insertText(text, pick.from, pick.to)
  pick.to = pick.from + text.length
  tr.setSelection(TextSelection.create(tr.doc, pick.to))
  view.dispatch(tr)
}

/** Starts a pick when the caret stands where a reference may go and the click hits another cell of the same table. */
function startPick(view: EditorView, event: MouseEvent): boolean {
  if (!view.editable || event.button !== 0 || event.shiftKey || event.ctrlKey || event.metaKey || event.altKey) return false
  const { state } = view
  const edited = editedCell(state)
  if (!edited) return false
  const target = cellAtPointer(view, event)
  if (!target || target.table.pos !== edited.table.pos || target.pos === edited.pos) return false
  const { $from, empty, from, to } = state.selection
  let start = from
  if (empty) {
    const before = $from.parent.textBetween(0, $from.parentOffset, undefined, ' ')
    const slot = referenceSlot(before)
    if (!slot) return false
    start = from - slot.replace
  }
  event.preventDefault()
  const anchor = refName({ row: target.row, col: target.col })
  const pick: Pick = { tablePos: edited.table.pos, anchor, from: start, to }
  replaceReference(view, pick, anchor)
  view.focus()

  const move = (e: MouseEvent) => {
    const over = cellAtPointer(view, e)
    if (!over || over.table.pos !== pick.tablePos) return
    const current = refName({ row: over.row, col: over.col })
    const text = current === pick.anchor ? pick.anchor : `${pick.anchor}:${current}`
    if (view.state.doc.textBetween(pick.from, pick.to) !== text) replaceReference(view, pick, text)
  }
  const up = () => {
    window.removeEventListener('mousemove', move)
    window.removeEventListener('mouseup', up)
  }
  window.addEventListener('mousemove', move)
  window.addEventListener('mouseup', up)
  return true
}

export function formulaDisplayPlugin(): Plugin {
  let view: EditorView | null = null
  let last: { doc: PMNode; edited: number | null; editable: boolean; set: DecorationSet } | null = null
  return new Plugin({
    key: formulaDisplayKey,
    view: (editorView) => {
      view = editorView
      return { destroy: () => (view = null) }
    },
    props: {
      decorations(state) {
        const editable = view?.editable ?? false
        const edited = editable ? (editedCell(state)?.pos ?? null) : null
        if (last && last.doc === state.doc && last.edited === edited && last.editable === editable) return last.set
        last = { doc: state.doc, edited, editable, set: buildDecorations(state, editable) }
        return last.set
      },
      handleDOMEvents: {
        mousedown: (editorView, event) => startPick(editorView, event),
      },
    },
  })
}
