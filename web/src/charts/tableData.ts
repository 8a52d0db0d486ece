// A table's cells as chart data: the first row names the series, the first column labels the
// points, every other cell is a value.

import type { ChartData } from '../body/chart-data'

/** The number in a cell: everything but digits, ".", "e", "E", "+" and "-" is dropped; blank or unreadable is 0. */
export function chartNumber(text: string): number {
  const kept = text.replace(/[^0-9.eE+-]/g, '')
  if (kept === '') return 0
  const n = Number(kept)
  if (Number.isFinite(n)) return n
  const lead = parseFloat(kept)
  return Number.isFinite(lead) ? lead : 0
}

/** Chart data from shown cells (formulas evaluated), or null when the table gives none. */
export function tableChartData(rows: string[][]): ChartData | null {
  if (rows.length < 2 || (rows[0]?.length ?? 0) < 2) return null
  const names = rows[0].slice(1).map((name, i) => (name.trim() === '' ? `Series ${i + 1}` : name.trim()))
  const body = rows.slice(1)
  return {
    labels: body.map((row) => (row[0] ?? '').trim()),
    series: names.map((name, i) => ({ name, values: body.map((row) => chartNumber(row[i + 1] ?? '')) })),
  }
}

export function sameChartData(a: ChartData, b: ChartData): boolean {
  return JSON.stringify(a) === JSON.stringify(b)
}
