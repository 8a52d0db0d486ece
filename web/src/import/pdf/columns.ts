// Pages set in two columns: the gutter between the columns is found where many rows of text
// have words on both sides and none across, and the text is then read column by column,
// region by region, as a person reads it.

import { buildLines, groupRows, type Fragment, type Line } from './layout'

export interface ColumnLayout {
  /** The lines in reading order. */
  lines: Line[]
  /** A sort key for anything on the page (blocks, figures) by where it sits. */
  key: (top: number, x0: number, x1: number) => number
}

const visible = (row: Fragment[]) => row.filter((f) => f.text.trim() !== '')
const crosses = (f: Fragment, x: number) => f.x < x && f.x + f.width > x
const textLength = (row: Fragment[]) => row.reduce((n, f) => n + f.text.trim().length, 0)

/** The value below which the given share of the values lie. */
function quantile(values: number[], share: number): number {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted.length === 0 ? 0 : sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))]
}

interface Candidate {
  x: number
  /** Rows with words left of x, right of x, and across it. */
  left: number
  right: number
  crossed: number
}

function candidate(rows: Fragment[][], x: number): Candidate {
  const c = { x, left: 0, right: 0, crossed: 0 }
  for (const row of rows) {
    const words = visible(row)
    if (words.some((f) => crosses(f, x))) c.crossed++
    else {
      if (words.some((f) => f.x + f.width <= x)) c.left++
      if (words.some((f) => f.x >= x)) c.right++
    }
  }
  return c
}

/** Rows on both sides count for a gutter at x, rows across it against. */
const score = (c: Candidate) => Math.min(c.left, c.right) - 2 * c.crossed

/** The x of the gutter between two columns of prose, or null for a page in one column. */
export function findGutter(rows: Fragment[][], pageWidth: number): number | null {
  const candidates: Candidate[] = []
  for (let x = pageWidth * 0.3; x <= pageWidth * 0.7; x += 1) candidates.push(candidate(rows, x))
  // The gutter is the middle of the best stretch.
  const top = Math.max(...candidates.map(score))
  const first = candidates.findIndex((c) => score(c) === top)
  let last = first
  while (last + 1 < candidates.length && score(candidates[last + 1]) === top) last++
  const best = candidates[Math.floor((first + last) / 2)]
  const clear = rows.length - best.crossed
  if (Math.min(best.left, best.right) < 3 || best.crossed > clear / 4) return null
  // Columns of prose, not short lines or a table of short cells: the rows on each side are long,
  // and many run up to the gutter (on the left) or the margin (on the right).
  const leftParts = rows.map((row) => visible(row).filter((f) => f.x + f.width <= best.x)).filter((p) => p.length > 0)
  const rightParts = rows.map((row) => visible(row).filter((f) => f.x >= best.x)).filter((p) => p.length > 0)
  const end = (part: Fragment[]) => Math.max(...part.map((f) => f.x + f.width))
  const start = (part: Fragment[]) => Math.min(...part.map((f) => f.x))
  const leftStart = Math.min(...leftParts.map(start))
  const rightEnd = Math.max(...rightParts.map(end))
  const full = (parts: Fragment[][], edge: number, width: number) => quantile(parts.map(end), 0.75) >= edge - 0.15 * width
  const long = (parts: Fragment[][]) => quantile(parts.map(textLength), 0.5) >= 15
  const prose =
    long(leftParts) && long(rightParts) && full(leftParts, best.x, best.x - leftStart) && full(rightParts, rightEnd, rightEnd - best.x)
  return prose ? best.x : null
}

/** The page's lines in reading order when it is set in two columns; null otherwise. */
export function columnLayout(fragments: Fragment[], pageWidth: number): ColumnLayout | null {
  const rows = groupRows(fragments)
  const gutter = findGutter(rows, pageWidth)
  if (gutter === null) return null
  // Regions: runs of rows in two columns, and runs of rows across the page.
  const regions: { top: number; split: boolean; left: Fragment[]; right: Fragment[] }[] = []
  for (const row of rows) {
    const split = !visible(row).some((f) => crosses(f, gutter))
    const top = Math.min(...row.map((f) => f.base - f.size))
    let region = regions[regions.length - 1]
    if (!region || region.split !== split) {
      region = { top, split, left: [], right: [] }
      regions.push(region)
    }
    for (const f of row) (split && f.x >= gutter ? region.right : region.left).push(f)
  }
  const regionOf = (top: number) => {
    let index = 0
    regions.forEach((region, i) => {
      if (region.top <= top + 1) index = i
    })
    return index
  }
  return {
    lines: regions.flatMap((region) => [...buildLines(region.left), ...buildLines(region.right)]),
    key: (top, x0, x1) => {
      const index = regionOf(top)
      const column = regions[index].split && (x0 + x1) / 2 >= gutter ? 1 : 0
      return index * 1e7 + column * 1e6 + top
    },
  }
}
