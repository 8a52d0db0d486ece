// Page text rebuilt from positioned fragments: lines, cells, blocks and tables. Coordinates
// are page units at scale 1 with y growing downwards.

import { formatRuns, tableMarkdown, type Run } from '../markdown'

/** One text item of a page. */
export interface Fragment {
  text: string
  x: number
  width: number
  /** The base line's y. */
  base: number
  size: number
  bold: boolean
  italic: boolean
}

export interface TextRun {
  text: string
  bold: boolean
  italic: boolean
}

export interface Cell {
  x0: number
  x1: number
  runs: TextRun[]
}

export interface Line {
  x0: number
  x1: number
  top: number
  base: number
  size: number
  runs: TextRun[]
  cells: Cell[]
}

export interface TextBlock {
  kind: 'text'
  lines: Line[]
  top: number
}

export interface TableBlock {
  kind: 'table'
  markdown: string
  top: number
  x0: number
  x1: number
}

/** Gaps between words wider than this many text sizes separate cells. */
export const CELL_GAP = 1.5

const cellText = (cell: Cell) => cell.runs.map((r) => r.text).join('')
export const lineText = (line: Line) => line.runs.map((r) => r.text).join('')

/** A fragment with runs of three or more spaces inside, split into its word groups. */
function splitWide(fragment: Fragment): Fragment[] {
  if (!/\S {3,}\S/.test(fragment.text)) return [fragment]
  const charWidth = fragment.text.length > 0 ? fragment.width / fragment.text.length : 0
  const out: Fragment[] = []
  for (const m of fragment.text.matchAll(/\S+(?: {1,2}\S+)*/g)) {
    out.push({ ...fragment, text: m[0], x: fragment.x + m.index * charWidth, width: m[0].length * charWidth })
  }
  return out
}

const endsWithSpace = (text: string) => /\s$/.test(text)
const startsWithSpace = (text: string) => /^\s/.test(text)

const space = (): TextRun => ({ text: ' ', bold: false, italic: false })

function buildLine(fragments: Fragment[]): Line {
  const all = fragments.flatMap(splitWide).sort((a, b) => a.x - b.x)
  // White space items only say that a space is there: engines stretch them over whole gaps,
  // which would hide the gaps between cells.
  const parts = all.filter((f) => f.text.trim() !== '')
  const size = Math.max(...parts.map((f) => f.size))
  const base = parts[0].base
  const cells: Cell[] = []
  const runs: TextRun[] = []
  let previous: Fragment | null = null
  for (const part of parts) {
    const run: TextRun = { text: part.text, bold: part.bold, italic: part.italic }
    const gap = previous ? part.x - (previous.x + previous.width) : 0
    if (!previous || gap > CELL_GAP * size) {
      cells.push({ x0: part.x, x1: part.x + part.width, runs: [run] })
      if (previous) runs.push(space())
      runs.push(run)
    } else {
      const cell = cells[cells.length - 1]
      const spaceBetween = all.some((f) => f.text.trim() === '' && f.x >= previous!.x + previous!.width - 0.5 && f.x <= part.x + 0.5)
      if ((spaceBetween || gap > 0.2 * size) && !endsWithSpace(previous.text) && !startsWithSpace(part.text)) {
        cell.runs.push(space())
        runs.push(space())
      }
      cell.runs.push(run)
      runs.push(run)
      cell.x1 = Math.max(cell.x1, part.x + part.width)
    }
    previous = part
  }
  const x0 = Math.min(...parts.map((f) => f.x))
  const x1 = Math.max(...parts.map((f) => f.x + f.width))
  return { x0, x1, top: base - size, base, size, runs, cells }
}

/** Fragments grouped into rows: those whose base lines are close enough share a row. */
export function groupRows(fragments: Fragment[]): Fragment[][] {
  const sorted = fragments.filter((f) => f.text !== '').sort((a, b) => a.base - b.base || a.x - b.x)
  const groups: Fragment[][] = []
  let current: Fragment[] = []
  let base = 0
  let size = 0
  for (const fragment of sorted) {
    if (current.length > 0 && Math.abs(fragment.base - base) <= Math.max(2, 0.45 * Math.max(size, fragment.size))) {
      current.push(fragment)
      size = Math.max(size, fragment.size)
      continue
    }
    if (current.length > 0) groups.push(current)
    current = [fragment]
    base = fragment.base
    size = fragment.size
  }
  if (current.length > 0) groups.push(current)
  return groups.filter((group) => group.some((f) => f.text.trim() !== ''))
}

/** Fragments joined into lines, top to bottom. */
export function buildLines(fragments: Fragment[]): Line[] {
  return groupRows(fragments).map(buildLine)
}

const BULLET = /^[•◦▪●○■□➢►\-–*\uf0b7\uf0a7\uf0d8\uf076\uf0fc\uf0a8]\s/
const NUMBERED = /^(\d{1,3})[.)]\s/

/** Whether a text starts with a list marker (bullet, or a number of 1 to 3 digits). */
export function startsWithListMarker(text: string): boolean {
  const trimmed = text.trimStart()
  return BULLET.test(trimmed) || NUMBERED.test(trimmed)
}

// ---- tables ----

interface Column {
  x0: number
  x1: number
}

function mergeRanges(ranges: Column[]): Column[] {
  const sorted = [...ranges].sort((a, b) => a.x0 - b.x0)
  const out: Column[] = []
  for (const range of sorted) {
    const last = out[out.length - 1]
    if (last && range.x0 <= last.x1 + 2) last.x1 = Math.max(last.x1, range.x1)
    else out.push({ ...range })
  }
  return out
}

function nearestColumn(columns: Column[], cell: Cell): number {
  const centre = (cell.x0 + cell.x1) / 2
  let best = 0
  let bestDistance = Infinity
  columns.forEach((column, i) => {
    const distance = Math.abs((column.x0 + column.x1) / 2 - centre)
    if (distance < bestDistance) {
      best = i
      bestDistance = distance
    }
  })
  return best
}

const joinRuns = (a: TextRun[], b: TextRun[]): TextRun[] => (a.length === 0 ? b : [...a, space(), ...b])

function cellMarkdown(runs: TextRun[]): string {
  return formatRuns(runs.map((r): Run => ({ text: r.text.replace(/\s+/g, ' '), bold: r.bold, italic: r.italic })))
    .replace(/ {2,}/g, ' ')
    .trim()
}

/**
 * A table starting at `lines[start]`: how many lines it takes and its Markdown, or null when
 * the lines there don't make a table.
 */
export function detectTable(lines: Line[], start: number): { count: number; markdown: string } | null {
  if (lines[start].cells.length < 2) return null
  const taken = [lines[start]]
  for (let i = start + 1; i < lines.length; i++) {
    const previous = taken[taken.length - 1]
    const line = lines[i]
    const size = Math.max(previous.size, line.size)
    if (line.base - previous.base > 2.6 * size) break
    if (line.cells.length >= 2) taken.push(line)
    else if (line.base - previous.base < CELL_GAP * size && (lines[i + 1]?.cells.length ?? 0) >= 2) taken.push(line)
    else break
  }
  const multi = taken.filter((line) => line.cells.length >= 2)
  if (multi.length < 2) return null
  const texts = multi.flatMap((line) => line.cells.map(cellText))
  if (texts.filter((text) => text.length > 45).length > texts.length / 2) return null
  const columns = mergeRanges(multi.flatMap((line) => line.cells.map(({ x0, x1 }) => ({ x0, x1 }))))
  if (columns.length < 2 || columns.length > 12) return null

  const rows: TextRun[][][] = []
  for (const line of taken) {
    if (line.cells.length >= 2) {
      const row: TextRun[][] = columns.map(() => [])
      for (const cell of line.cells) {
        const col = nearestColumn(columns, cell)
        row[col] = joinRuns(row[col], cell.runs)
      }
      rows.push(row)
    } else if (rows.length > 0) {
      // Wrapped text of a cell in the row above.
      const col = nearestColumn(columns, line.cells[0])
      const row = rows[rows.length - 1]
      row[col] = joinRuns(row[col], line.cells[0].runs)
    }
  }
  const filled = rows.reduce((n, row) => n + row.filter((cell) => cell.some((r) => r.text.trim() !== '')).length, 0)
  if (filled < 0.6 * rows.length * columns.length) return null
  return { count: taken.length, markdown: tableMarkdown(rows.map((row) => row.map(cellMarkdown))) }
}

/**
 * A line that starts left of a list item's marker is no longer that item: wrapped item text
 * hangs at or right of the marker, a paragraph after the list goes back to the margin.
 */
function leavesListItem(block: TextBlock | null, line: Line): boolean {
  if (!block || !startsWithListMarker(lineText(block.lines[0]))) return false
  return line.x0 < block.lines[0].x0 - Math.max(1, 0.5 * line.size)
}

/** Lines grouped into text blocks and tables. */
export function buildBlocks(lines: Line[], allowTables: boolean): (TextBlock | TableBlock)[] {
  const blocks: (TextBlock | TableBlock)[] = []
  let current: TextBlock | null = null
  let previous: Line | null = null
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i]
    const table = allowTables ? detectTable(lines, i) : null
    if (table) {
      const rows = lines.slice(i, i + table.count)
      const x0 = Math.min(...rows.map((l) => l.x0))
      const x1 = Math.max(...rows.map((l) => l.x1))
      blocks.push({ kind: 'table', markdown: table.markdown, top: line.top, x0, x1 })
      current = null
      previous = lines[i + table.count - 1]
      i += table.count - 1
      continue
    }
    const split =
      !current ||
      !previous ||
      line.base < previous.top ||
      line.base - previous.base > 1.75 * line.size ||
      Math.abs(line.size - previous.size) > 0.15 * previous.size ||
      startsWithListMarker(lineText(line)) ||
      leavesListItem(current, line)
    if (split) {
      current = { kind: 'text', lines: [line], top: line.top }
      blocks.push(current)
    } else current!.lines.push(line)
    previous = line
  }
  return blocks
}
