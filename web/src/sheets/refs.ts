// A1-style cell references: "B3", "$AA$12". Rows and columns are counted from 0 in code and
// from 1 in the text; row 1 is the table's first (header) row.

export interface CellRef {
  row: number
  col: number
}

const REFERENCE = /^\$?([A-Za-z]{1,3})\$?(\d+)$/

/** The cell a reference names, or null when the text is not a reference. */
export function parseRef(text: string): CellRef | null {
  const match = REFERENCE.exec(text)
  if (!match) return null
  const row = Number(match[2]) - 1
  if (row < 0) return null
  let col = 0
  for (const letter of match[1].toUpperCase()) col = col * 26 + (letter.charCodeAt(0) - 64)
  return { row, col: col - 1 }
}

/** Column 0 is "A", 25 is "Z", 26 is "AA". */
export function columnName(col: number): string {
  let name = ''
  for (let n = col + 1; n > 0; n = Math.floor((n - 1) / 26)) name = String.fromCharCode(65 + ((n - 1) % 26)) + name
  return name
}

export function refName(ref: CellRef): string {
  return `${columnName(ref.col)}${ref.row + 1}`
}
