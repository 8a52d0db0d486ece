// The table tools over a table's shown cells (formulas already evaluated): sorting rows by a
// column, the total and average rows, and the table as CSV.

import { parseCellValue, type CellValue } from './cellValue'

const KIND_ORDER: Record<string, number> = { number: 0, date: 1, text: 2 }
const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' })

function compareCells(a: CellValue, b: CellValue): number {
  if (a.kind !== b.kind) return KIND_ORDER[a.kind] - KIND_ORDER[b.kind]
  if (a.kind === 'text') return collator.compare(a.text, b.text)
  return a.num - b.num
}

/**
 * The data rows (indices into `rows`) in their new order: empty cells always last; then
 * numbers, dates and texts, numbers and dates by value, texts in natural order ignoring case.
 * Equal rows keep their order; descending reverses the comparison, not where empties go.
 */
export function sortedRowOrder(rows: string[][], col: number, descending: boolean): number[] {
  const keyed = rows.map((row, index) => ({ index, value: parseCellValue(row[col] ?? '') }))
  keyed.sort((x, y) => {
    const xEmpty = x.value.kind === 'empty'
    const yEmpty = y.value.kind === 'empty'
    if (xEmpty || yEmpty) return xEmpty === yEmpty ? 0 : xEmpty ? 1 : -1
    const order = compareCells(x.value, y.value)
    return descending ? -order : order
  })
  return keyed.map((k) => k.index)
}

export type Aggregate = 'sum' | 'average'

/** At most 4 decimals; whole numbers without any. */
function formatAmount(n: number): string {
  const rounded = Math.round(n * 1e4) / 1e4
  return String(rounded === 0 ? 0 : rounded)
}

/**
 * The cells of a total or average row over the data rows, or null when no column holds a
 * number. Each column's numbers carry its currency sign and percent sign when all of them
 * share it; the first cell, when its column has no numbers, names the row.
 */
export function aggregateRow(rows: string[][], kind: Aggregate): string[] | null {
  const width = Math.max(0, ...rows.map((row) => row.length))
  let anyNumeric = false
  const cells = Array.from({ length: width }, (_, col) => {
    const numbers = rows.map((row) => parseCellValue(row[col] ?? '')).filter((v) => v.kind === 'number')
    if (!numbers.length) return ''
    anyNumeric = true
    const total = numbers.reduce((sum, v) => sum + v.num, 0)
    const amount = kind === 'sum' ? total : total / numbers.length
    const shared = (pick: (v: CellValue) => string) => (numbers.every((v) => pick(v) === pick(numbers[0])) ? pick(numbers[0]) : '')
    const prefix = shared((v) => v.prefix)
    const suffix = shared((v) => v.suffix)
    const text = formatAmount(Math.abs(amount))
    return `${amount < 0 && Math.abs(amount) >= 5e-5 ? '-' : ''}${prefix}${text}${suffix}`
  })
  if (!anyNumeric) return null
  if (cells[0] === '') cells[0] = kind === 'sum' ? 'Total' : 'Average'
  return cells
}

/** Fields with a double quote, comma or line break are quoted, their quotes doubled. */
export function toCsv(rows: string[][]): string {
  const field = (text: string) => (/[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text)
  return rows.map((row) => row.map(field).join(',')).join('\n')
}
