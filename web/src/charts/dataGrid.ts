// The chart data editor's grid: row 0 holds "Label" and the series names, column 0 the labels,
// every other cell a value as typed.

import type { ChartData } from '../body/chart-data'
import { textToNumber } from '../sheets/cellValue'

export type Grid = string[][]

export function gridOfData(data: ChartData): Grid {
  if (!data.labels.length || !data.series.length) return [['Label', 'Series 1'], ['Item 1', '0']]
  return [
    ['Label', ...data.series.map((s) => s.name)],
    ...data.labels.map((label, i) => [label, ...data.series.map((s) => String(s.values[i] ?? 0))]),
  ]
}

/** A data cell that is neither blank nor a number, shown red and counted as 0. */
export function isBadValue(text: string): boolean {
  return text.trim() !== '' && textToNumber(text) === null
}

export function hasBadValues(grid: Grid): boolean {
  return grid.slice(1).some((row) => row.slice(1).some(isBadValue))
}

export function dataOfGrid(grid: Grid): ChartData {
  const names = grid[0].slice(1).map((name, i) => (name.trim() === '' ? `Series ${i + 1}` : name))
  const rows = grid.slice(1)
  return {
    labels: rows.map((row) => row[0]),
    series: names.map((name, s) => ({ name, values: rows.map((row) => textToNumber(row[s + 1] ?? '') ?? 0) })),
  }
}

export function addRow(grid: Grid): Grid {
  const index = grid.length
  return [...grid, [`Item ${index}`, ...Array<string>(grid[0].length - 1).fill('0')]]
}

export function addColumn(grid: Grid): Grid {
  const index = grid[0].length
  return grid.map((row, r) => [...row, r === 0 ? `Series ${index}` : '0'])
}

export function deleteRow(grid: Grid, row: number): Grid {
  return grid.length > 2 && row > 0 ? grid.filter((_, r) => r !== row) : grid
}

export function deleteColumn(grid: Grid, col: number): Grid {
  return grid[0].length > 2 && col > 0 ? grid.map((row) => row.filter((_, c) => c !== col)) : grid
}

export function setCell(grid: Grid, row: number, col: number, text: string): Grid {
  return grid.map((cells, r) => (r === row ? cells.map((cell, c) => (c === col ? text : cell)) : cells))
}

/**
 * Pasted cells written from (row, col), the grid growing as needed: new header cells are
 * "Series " + index, new labels "Item " + index, new values "0". The top-left cell keeps "Label".
 */
export function pasteCells(grid: Grid, row: number, col: number, cells: string[][]): Grid {
  let out = grid.map((r) => [...r])
  const height = row + cells.length
  const width = col + Math.max(0, ...cells.map((r) => r.length))
  while (out[0].length < width) out = addColumn(out)
  while (out.length < height) out = addRow(out)
  cells.forEach((line, i) =>
    line.forEach((text, j) => {
      const r = row + i
      const c = col + j
      if (r === 0 && c === 0) return
      out[r][c] = text
    }),
  )
  return out
}
