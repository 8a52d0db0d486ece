// Old binary Word files (.doc, Word 97 to 2003): the text of the main document through its
// piece table, with field codes dropped and tables rebuilt from the cell marks.

import * as CFB from 'cfb'
import { BlockWriter, cellFromText, escapeLineStart, escapeText, tableMarkdown, type Warnings } from './markdown'
import { decodeWindows1252 } from './text'

const UTF16 = new TextDecoder('utf-16le')

export function openCompoundFile(bytes: Uint8Array): CFB.CFB$Container | null {
  try {
    return CFB.read(bytes, { type: 'array' })
  } catch {
    return null
  }
}

export function streamBytes(container: CFB.CFB$Container, name: string): Uint8Array | null {
  const entry = CFB.find(container, name)
  if (!entry?.content) return null
  return entry.content instanceof Uint8Array ? entry.content : Uint8Array.from(entry.content as ArrayLike<number>)
}

class Reader {
  private view: DataView
  constructor(private readonly bytes: Uint8Array) {
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength)
  }
  get length(): number {
    return this.bytes.length
  }
  private check(offset: number, size: number): void {
    if (offset < 0 || offset + size > this.bytes.length) throw new Error("This .doc file is damaged (its text couldn't be read).")
  }
  u8(offset: number): number {
    this.check(offset, 1)
    return this.bytes[offset]
  }
  u16(offset: number): number {
    this.check(offset, 2)
    return this.view.getUint16(offset, true)
  }
  u32(offset: number): number {
    this.check(offset, 4)
    return this.view.getUint32(offset, true)
  }
}

const DAMAGED_TEXT = "This .doc file's text couldn't be located."

/** The main document text, as stored (with its control characters). */
export function wordText(container: CFB.CFB$Container): string {
  const stream = streamBytes(container, 'WordDocument')
  if (!stream) throw new Error("This file isn't a Word document.")
  const fib = new Reader(stream)
  if (fib.length < 34 || fib.u16(0) !== 0xa5ec) throw new Error("This .doc file is in a format older than Word 97, which can't be imported.")
  const flags = fib.u16(10)
  if (flags & 0x0100) throw new Error('This .doc file is password-protected.')
  const table = streamBytes(container, flags & 0x0200 ? '1Table' : '0Table')
  if (!table) throw new Error('This .doc file is damaged (its table stream is missing).')

  let at = 32
  const csw = fib.u16(at)
  at += 2 + csw * 2
  const cslw = fib.u16(at)
  at += 2
  if (cslw < 4) throw new Error(DAMAGED_TEXT)
  const textLength = fib.u32(at + 3 * 4)
  at += cslw * 4
  const pairs = fib.u16(at)
  at += 2
  if (pairs <= 33) throw new Error(DAMAGED_TEXT)
  const clxOffset = fib.u32(at + 33 * 8)
  const clxLength = fib.u32(at + 33 * 8 + 4)

  const clx = new Reader(table)
  let pos = clxOffset
  const end = Math.min(table.length, clxOffset + clxLength)
  while (pos < end && clx.u8(pos) === 1) pos += 3 + clx.u16(pos + 1)
  if (pos >= end || clx.u8(pos) !== 2) throw new Error(DAMAGED_TEXT)
  const pieceTableLength = clx.u32(pos + 1)
  const start = pos + 5
  const count = Math.floor((pieceTableLength - 4) / 12)
  if (count <= 0) throw new Error(DAMAGED_TEXT)

  const data = new Reader(stream)
  let text = ''
  for (let k = 0; k < count && text.length < textLength; k++) {
    const cpStart = clx.u32(start + k * 4)
    const cpEnd = clx.u32(start + (k + 1) * 4)
    const chars = Math.max(0, Math.min(cpEnd - cpStart, textLength - text.length))
    const fc = clx.u32(start + (count + 1) * 4 + k * 8 + 2)
    if (fc & 0x40000000) {
      const offset = (fc & 0x3fffffff) / 2
      data.u8(offset + chars - 1)
      text += decodeWindows1252(stream.subarray(offset, offset + chars))
    } else {
      data.u8(fc + chars * 2 - 1)
      text += UTF16.decode(stream.subarray(fc, fc + chars * 2))
    }
  }
  return text.slice(0, textLength)
}

/** Field codes dropped (only field results stay) and the control characters resolved. */
export function cleanWordText(raw: string): string {
  let out = ''
  const fields: boolean[] = [] // per open field: whether its result part has begun
  for (const c of raw) {
    const code = c.charCodeAt(0)
    if (code === 0x13) fields.push(false)
    else if (code === 0x14) {
      if (fields.length) fields[fields.length - 1] = true
    } else if (code === 0x15) fields.pop()
    else if (fields.every((inResult) => inResult)) {
      if ((code >= 0x01 && code <= 0x05) || code === 0x08 || code === 0x1f) continue
      if (code === 0x1e) out += '-'
      else if (code === 0x0b) out += '\n'
      else if (code === 0x0c) out += '\r'
      else out += c
    }
  }
  return out
}

/**
 * Starts a list paragraph in the text given to `writeWordText` (RTF keeps its lists): this
 * character, the level as one digit, then "1" for a numbered list or "-" for bullets.
 */
export const LIST_MARK = '\uE000'
const LIST_LINE = /^\uE000(\d)([1-])(.*)$/s
const withoutListMarks = (text: string) => text.replace(/\uE000\d[1-]/g, '')

/** Lines and tables of the cleaned text: CR ends a paragraph, 0x07 ends a cell or a row. */
export function writeWordText(text: string, out: BlockWriter): void {
  let rows: string[][] = []
  let cells: string[] = []
  let pending = ''
  let columns = 0
  let lastWasCellEnd = false

  const closeTable = () => {
    if (cells.length) rows.push(cells)
    if (rows.length) out.block(tableMarkdown(rows.map((row) => row.map(cellFromText))))
    rows = []
    cells = []
    columns = 0
  }
  const endRow = () => {
    if (columns === 0) columns = cells.length
    rows.push(cells)
    cells = []
  }

  for (let i = 0; i < text.length; i++) {
    const c = text[i]
    if (c === '\x07') {
      // The first row ends at a mark right after a cell's; later rows once they have the first row's cells.
      const rowEnd: boolean = pending === '' && (columns === 0 ? lastWasCellEnd : cells.length >= columns)
      if (rowEnd) endRow()
      else {
        cells.push(withoutListMarks(pending))
        pending = ''
      }
      lastWasCellEnd = !rowEnd
      continue
    }
    lastWasCellEnd = false
    if (c !== '\r') {
      pending += c
      continue
    }
    // A paragraph end: inside a row (or before the first cell of the next row) it breaks the cell's text.
    const nextCr = text.indexOf('\r', i + 1)
    const nextCell = text.indexOf('\x07', i + 1)
    const continuesRow = cells.length > 0 || (rows.length > 0 && nextCell >= 0 && (nextCr < 0 || nextCell < nextCr))
    if (continuesRow) {
      pending += '\n'
      continue
    }
    if (rows.length || cells.length) closeTable()
    writeLine(pending, out)
    pending = ''
  }
  if (rows.length || cells.length) closeTable()
  if (pending.trim()) writeLine(pending, out)
}

function writeLine(text: string, out: BlockWriter): void {
  const item = LIST_LINE.exec(text)
  if (item) {
    const itemText = item[3].trim()
    if (itemText) out.item(Number(item[1]), item[2] === '1' ? '1.' : '-', escapeText(itemText))
    return
  }
  const line = text.replace(/\s+$/, '')
  if (line.trim() === '') out.blank()
  else out.line(escapeLineStart(escapeText(line)))
}

export function importOldWord(bytes: Uint8Array, warnings: Warnings): string {
  const container = openCompoundFile(bytes)
  if (!container) throw new Error("This file isn't a Word document.")
  const out = new BlockWriter()
  writeWordText(cleanWordText(wordText(container)), out)
  warnings.add('Older .doc files come in as text and tables only (no formatting or images).')
  return out.toMarkdown()
}
