// Excel workbooks (.xlsx, .xlsm): each sheet with cells becomes a table. Sheets and shared
// strings can be large, so they are scanned as text rather than parsed into a tree.

import { BlockWriter, cellFromText, escapeText, tableMarkdown, type Warnings } from './markdown'
import { OfficePackage } from './package'
import { dropEmpty } from './text'
import { attr, child, children, decodeEntities, descendants, relAttr, scanAttrs, type XmlElement } from './xml'

export const MAX_ROWS = 5000
export const MAX_COLUMNS = 200

const BUILT_IN_DATE_FORMATS = new Set([14, 15, 16, 17, 18, 19, 20, 21, 22, 45, 46, 47])

/** Whether a number format code shows a date or time. */
export function isDateFormat(code: string): boolean {
  const bare = code
    .replace(/"[^"]*"/g, '')
    .replace(/\\./g, '')
    .replace(/\[[^\]]*\]/g, '')
    .replace(/[_*]./g, '')
    .replace(/general/gi, '')
  return /[dmyhs]/i.test(bare)
}

const EPOCH_1900 = Date.UTC(1899, 11, 30)
/** Days between the 1900 and 1904 date systems. */
const OFFSET_1904 = 1462

const two = (n: number) => String(n).padStart(2, '0')

/** A date serial (days since 1899-12-30) as a date, a time, or both, in UTC. */
export function serialDateText(serial: number): string {
  const date = new Date(EPOCH_1900 + Math.round(serial * 86400) * 1000)
  const day = `${date.getUTCFullYear()}-${two(date.getUTCMonth() + 1)}-${two(date.getUTCDate())}`
  const time = `${two(date.getUTCHours())}:${two(date.getUTCMinutes())}`
  if (serial < 1) return time
  if (Number.isInteger(serial)) return day
  return `${day} ${time}`
}

/** A number as a spreadsheet shows it in general format: at most 15 significant digits. */
export function numberText(value: number): string {
  return String(Number(value.toPrecision(15)))
}

/** OOXML writes characters XML can't hold as _xHHHH_. */
function decodeOoxmlEscapes(text: string): string {
  return text.includes('_x') ? text.replace(/_x([0-9A-Fa-f]{4})_/g, (_, hex: string) => String.fromCharCode(Number.parseInt(hex, 16))) : text
}

const tagRegex = (name: string) => new RegExp(`<(?:[\\w.-]+:)?${name}\\b([^>]*?)(?:/>|>([\\s\\S]*?)</(?:[\\w.-]+:)?${name}>)`, 'g')
const PHONETIC = /<(?:[\w.-]+:)?rPh\b[\s\S]*?<\/(?:[\w.-]+:)?rPh>/g

/** The text of a string item: its text elements joined, phonetic guides left out. */
function stringItemText(inner: string): string {
  let out = ''
  for (const m of inner.replace(PHONETIC, '').matchAll(tagRegex('t'))) out += m[2] ?? ''
  return decodeOoxmlEscapes(decodeEntities(out))
}

function sharedStrings(xml: string | null): string[] {
  if (xml === null) return []
  return Array.from(xml.matchAll(tagRegex('si')), (m) => stringItemText(m[2] ?? ''))
}

/** For each cell format (cellXfs entry), whether it shows dates. */
function dateStyles(styles: XmlElement | null): boolean[] {
  const root = styles
  if (!root) return []
  const custom = new Map<number, string>()
  for (const fmt of descendants(root, 'numFmt')) custom.set(Number(attr(fmt, 'numFmtId')), attr(fmt, 'formatCode') ?? '')
  const xfs = child(root, 'cellXfs')
  if (!xfs) return []
  return children(xfs, 'xf').map((xf) => {
    const id = Number(attr(xf, 'numFmtId') ?? 0)
    const code = custom.get(id)
    return code !== undefined ? isDateFormat(code) : BUILT_IN_DATE_FORMATS.has(id)
  })
}

/** The column of a cell reference such as "AB12" (A = 0), or null without letters. */
function columnOf(ref: string | undefined): number | null {
  const letters = ref ? /^[A-Za-z]+/.exec(ref)?.[0] : undefined
  if (!letters) return null
  let n = 0
  for (const c of letters.toUpperCase()) n = n * 26 + (c.charCodeAt(0) - 64)
  return n - 1
}

interface SheetContext {
  strings: string[]
  dates: boolean[]
  date1904: boolean
  warnings: Warnings
}

function cellValue(attrs: Map<string, string>, inner: string, ctx: SheetContext): string {
  const type = attrs.get('t') ?? 'n'
  if (type === 'inlineStr') {
    const is = /<(?:[\w.-]+:)?is\b[^>]*>([\s\S]*?)<\/(?:[\w.-]+:)?is>/.exec(inner)
    return is ? stringItemText(is[1]) : ''
  }
  const v = /<(?:[\w.-]+:)?v\b[^>]*>([\s\S]*?)<\/(?:[\w.-]+:)?v>/.exec(inner)
  const raw = v ? decodeEntities(v[1]) : ''
  if (raw === '') return ''
  switch (type) {
    case 's':
      return ctx.strings[Number.parseInt(raw, 10)] ?? ''
    case 'b':
      return raw.trim() === '1' ? 'TRUE' : 'FALSE'
    case 'str':
    case 'e':
      return decodeOoxmlEscapes(raw)
    case 'd':
      return raw.slice(0, 16).replace('T', ' ')
    default: {
      const n = Number(raw)
      if (raw.trim() === '' || !Number.isFinite(n)) return raw
      const style = Number.parseInt(attrs.get('s') ?? '0', 10)
      if (ctx.dates[style]) return serialDateText(ctx.date1904 ? n + OFFSET_1904 : n)
      return numberText(n)
    }
  }
}

/** The sheet's cells as rows of text, in row order; at most 5000 rows and 200 columns. */
export function readSheet(xml: string, ctx: SheetContext): string[][] {
  const rows = new Map<number, string[]>()
  let rowIndex = 0
  for (const row of xml.matchAll(tagRegex('row'))) {
    const attrs = scanAttrs(row[1])
    const r = Number.parseInt(attrs.get('r') ?? '', 10)
    rowIndex = Number.isFinite(r) && r > 0 ? r : rowIndex + 1
    if (rowIndex > MAX_ROWS) {
      if (row[2] && /<(?:[\w.-]+:)?c\b/.test(row[2])) {
        ctx.warnings.add(`Only the first ${MAX_ROWS} rows of a sheet are imported.`)
        break
      }
      continue
    }
    let column = -1
    for (const cell of (row[2] ?? '').matchAll(tagRegex('c'))) {
      const cellAttrs = scanAttrs(cell[1])
      column = columnOf(cellAttrs.get('r')) ?? column + 1
      if (column >= MAX_COLUMNS) continue
      const value = cellValue(cellAttrs, cell[2] ?? '', ctx)
      if (value === '') continue
      let cells = rows.get(rowIndex)
      if (!cells) rows.set(rowIndex, (cells = []))
      cells[column] = value
    }
  }
  return [...rows.entries()].sort((a, b) => a[0] - b[0]).map(([, cells]) => Array.from(cells, (c) => c ?? ''))
}

export async function importWorkbook(pkg: OfficePackage, warnings: Warnings): Promise<string> {
  const workbook = await pkg.xml('xl/workbook.xml')
  if (!workbook) throw new Error("This file isn't an Excel workbook (xl/workbook.xml is missing).")
  const rels = await pkg.relationships('xl/workbook.xml')
  const relOfType = (suffix: string) => [...rels.values()].find((r) => r.type.endsWith(suffix) && !r.external)?.target
  const [strings, styles] = await Promise.all([
    pkg.text(relOfType('/sharedStrings') ?? 'xl/sharedStrings.xml'),
    pkg.xml(relOfType('/styles') ?? 'xl/styles.xml'),
  ])
  const pr = descendants(workbook, 'workbookPr')[0]
  const ctx: SheetContext = {
    strings: sharedStrings(strings),
    dates: dateStyles(styles),
    date1904: ['1', 'true'].includes(attr(pr, 'date1904') ?? ''),
    warnings,
  }
  const sheets = descendants(workbook, 'sheet')
  const out = new BlockWriter()
  for (const sheet of sheets) {
    const rel = rels.get(relAttr(sheet, 'id') ?? '')
    if (!rel || rel.external) continue
    const xml = await pkg.text(rel.target)
    if (xml === null) continue
    const rows = dropEmpty(readSheet(xml, ctx))
    if (rows.length === 0) continue
    if (sheets.length > 1) out.block(`## ${escapeText(attr(sheet, 'name') ?? '')}`)
    out.block(tableMarkdown(rows.map((cells) => cells.map(cellFromText))))
  }
  if (out.empty) warnings.add('The workbook has no cell data.')
  return out.toMarkdown()
}
