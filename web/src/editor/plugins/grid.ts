// Pasted delimited text read as a grid of cells (tab, semicolon or comma; CSV quoting).

import { parseDelimited } from '../../import/text'

function pickDelimiter(firstLine: string): string {
  const count = (c: string) => firstLine.split(c).length - 1
  const commas = count(',')
  if (count('\t') > commas) return '\t'
  if (count(';') > commas) return ';'
  return ','
}

/** Rows of cells; rows whose cells are all blank are dropped and the rest padded to the widest. */
export function parseGrid(text: string): string[][] {
  const firstLine = text.split(/\r\n|\r|\n/, 1)[0] ?? ''
  const rows = parseDelimited(text, pickDelimiter(firstLine))
  const kept = rows.filter((cells) => cells.some((cell) => cell.trim() !== ''))
  const width = Math.max(0, ...kept.map((cells) => cells.length))
  return kept.map((cells) => [...cells, ...Array<string>(width - cells.length).fill('')])
}

/** A grid worth turning into a table: tab-separated text of at least 2 rows and 2 columns. */
export function pastedGrid(text: string): string[][] | null {
  if (!text.includes('\t')) return null
  const grid = parseGrid(text)
  if (grid.length < 2 || (grid[0]?.length ?? 0) < 2) return null
  return grid
}
