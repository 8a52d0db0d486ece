// Tables of the document as grids of cell texts: where each table is, the cell at each grid
// position (merged cells fill every position they cover, their text at the top-left one) and
// the evaluated formulas, cached by table node since unchanged nodes are shared between states.

import type { Node as PMNode, ResolvedPos } from '@tiptap/pm/model'
import { TableMap } from '@tiptap/pm/tables'
import { evaluateTable } from './evaluate'

export interface DocTable {
  node: PMNode
  /** Position before the table. */
  pos: number
  /** Its number among the document's tables, from 0 in document order. */
  index: number
}

/** Every table of the document, in document order. */
export function docTables(doc: PMNode): DocTable[] {
  const tables: DocTable[] = []
  doc.descendants((node, pos) => {
    if (node.type.name === 'table') {
      tables.push({ node, pos, index: tables.length })
      return false
    }
    return !node.isTextblock
  })
  return tables
}

/** The table around a position, if any. */
export function tableAround($pos: ResolvedPos): { node: PMNode; pos: number } | null {
  for (let d = $pos.depth; d > 0; d--) {
    const node = $pos.node(d)
    if (node.type.name === 'table') return { node, pos: $pos.before(d) }
  }
  return null
}

/** The cell around a position: its node, position and grid rectangle in its table. */
export function cellAround($pos: ResolvedPos): { node: PMNode; pos: number; row: number; col: number; table: { node: PMNode; pos: number } } | null {
  for (let d = $pos.depth; d > 1; d--) {
    const node = $pos.node(d)
    const role = node.type.spec.tableRole
    if (role === 'cell' || role === 'header_cell') {
      const table = $pos.node(d - 2)
      const tablePos = $pos.before(d - 2)
      const pos = $pos.before(d)
      const rect = TableMap.get(table).findCell(pos - tablePos - 1)
      return { node, pos, row: rect.top, col: rect.left, table: { node: table, pos: tablePos } }
    }
  }
  return null
}

/** A cell's text: its blocks' texts joined by line breaks. */
export function cellText(cell: PMNode): string {
  return cell.textBetween(0, cell.content.size, '\n', ' ')
}

const grids = new WeakMap<PMNode, string[][]>()

/** The table as rows of cell texts. */
export function tableGrid(table: PMNode): string[][] {
  let grid = grids.get(table)
  if (grid) return grid
  const map = TableMap.get(table)
  grid = []
  for (let row = 0; row < map.height; row++) {
    const cells: string[] = []
    for (let col = 0; col < map.width; col++) {
      const offset = map.map[row * map.width + col]
      const rect = map.findCell(offset)
      cells.push(rect.left === col && rect.top === row ? cellText(table.nodeAt(offset)!) : '')
    }
    grid.push(cells)
  }
  grids.set(table, grid)
  return grid
}

const evaluations = new WeakMap<PMNode, (string | null)[][] | null>()

/** The shown value of each formula cell (null elsewhere), or null without formulas. */
export function tableValues(table: PMNode): (string | null)[][] | null {
  if (evaluations.has(table)) return evaluations.get(table)!
  const values = evaluateTable(tableGrid(table))
  evaluations.set(table, values)
  return values
}

/** The grid as shown: formula cells replaced by their values. */
export function shownGrid(table: PMNode): string[][] {
  const grid = tableGrid(table)
  const values = tableValues(table)
  return values ? grid.map((row, r) => row.map((text, c) => values[r][c] ?? text)) : grid
}

/** True when any cell spans more than one row or column. */
export function hasMergedCells(table: PMNode): boolean {
  let merged = false
  table.descendants((node) => {
    if (node.attrs.colspan > 1 || node.attrs.rowspan > 1) merged = true
    return !merged && node.type.spec.tableRole !== 'cell' && node.type.spec.tableRole !== 'header_cell'
  })
  return merged
}

/** True when the first row is made only of header cells. */
export function hasHeaderRow(table: PMNode): boolean {
  const first = table.firstChild
  if (!first || first.childCount === 0) return false
  let all = true
  first.forEach((cell) => {
    if (cell.type.spec.tableRole !== 'header_cell') all = false
  })
  return all
}
