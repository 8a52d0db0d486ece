// The table tools applied to the table holding the caret. Each answers with the message the
// Data tab shows; a refusal changes nothing.

import type { Editor } from '@tiptap/core'
import { Fragment, type Node as PMNode } from '@tiptap/pm/model'
import { TextSelection } from '@tiptap/pm/state'
import { TableMap } from '@tiptap/pm/tables'
import { aggregateRow, sortedRowOrder, toCsv, type Aggregate } from './tableTools'
import { cellAround, hasHeaderRow, hasMergedCells, shownGrid, tableAround } from './tableDoc'

export const NO_TABLE = 'Click inside a table first, then use the tool.'

export interface ToolResult {
  message: string
  ok: boolean
}

const refuse = (message: string): ToolResult => ({ message, ok: false })

function caretTable(editor: Editor): { node: PMNode; pos: number } | null {
  return tableAround(editor.state.selection.$from)
}

export function sortTable(editor: Editor, descending: boolean): ToolResult {
  const { state } = editor
  const table = caretTable(editor)
  const cell = cellAround(state.selection.$from)
  if (!table || !cell) return refuse(NO_TABLE)
  if (hasMergedCells(table.node)) return refuse("Can't sort a table with merged cells.")
  const skip = hasHeaderRow(table.node) ? 1 : 0
  const rows: PMNode[] = []
  table.node.forEach((row) => rows.push(row))
  const data = rows.slice(skip)
  if (data.length < 2) return refuse('Need at least two data rows to sort.')
  const order = sortedRowOrder(shownGrid(table.node).slice(skip), cell.col, descending)
  const sorted = [...rows.slice(0, skip), ...order.map((i) => data[i])]
  const tr = state.tr.replaceWith(table.pos + 1, table.pos + table.node.nodeSize - 1, Fragment.fromArray(sorted))
  // The caret stays with its row, in the same column.
  const newTable = tr.doc.nodeAt(table.pos)!
  const row = cell.row < skip ? cell.row : skip + order.indexOf(cell.row - skip)
  const offset = TableMap.get(newTable).positionAt(row, cell.col, newTable)
  tr.setSelection(TextSelection.near(tr.doc.resolve(table.pos + 1 + offset + 1)))
  editor.view.dispatch(tr.scrollIntoView())
  return { message: `Sorted ${descending ? 'Z→A' : 'A→Z'} by column ${cell.col + 1}.`, ok: true }
}

export function appendAggregateRow(editor: Editor, kind: Aggregate): ToolResult {
  const { state } = editor
  const table = caretTable(editor)
  if (!table) return refuse(NO_TABLE)
  if (hasMergedCells(table.node)) return refuse("Can't total a table with merged cells.")
  const skip = hasHeaderRow(table.node) ? 1 : 0
  const data = shownGrid(table.node).slice(skip)
  if (!data.length) return refuse('The table has no data rows yet.')
  const cells = aggregateRow(data, kind)
  if (!cells) return refuse('No numeric column found to aggregate.')
  const { schema } = state
  const row = schema.nodes.tableRow.create(
    null,
    cells.map((text) => schema.nodes.tableCell.create(null, schema.nodes.paragraph.create(null, text ? schema.text(text) : null))),
  )
  const end = table.pos + table.node.nodeSize - 1
  editor.view.dispatch(state.tr.insert(end, row).scrollIntoView())
  return { message: kind === 'sum' ? 'Added a total row.' : 'Added an average row.', ok: true }
}

export async function copyTableCsv(editor: Editor): Promise<ToolResult> {
  const table = caretTable(editor)
  if (!table) return refuse(NO_TABLE)
  try {
    await navigator.clipboard.writeText(toCsv(shownGrid(table.node)))
    return { message: 'Copied — paste straight into Excel or Sheets.', ok: true }
  } catch {
    return refuse("Couldn't access the clipboard.")
  }
}
