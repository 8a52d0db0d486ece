// Text files: decoding, Markdown, plain text, delimited text (CSV, TSV) and HTML tables.

import { BlockWriter, cellFromText, escapeLineStart, escapeText, tableMarkdown, type Warnings } from './markdown'

// Windows-1252 differs from Latin-1 in 0x80 to 0x9F; some engines decode it as Latin-1, so the
// table is the page's own.
const CP1252_HIGH =
  '\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d\u017d\u008f' +
  '\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u009d\u017e\u0178'

export function decodeWindows1252(bytes: Uint8Array): string {
  let out = ''
  const CHUNK = 8192
  for (let start = 0; start < bytes.length; start += CHUNK) {
    const codes = Array.from(bytes.subarray(start, start + CHUNK), (b) => (b >= 0x80 && b < 0xa0 ? CP1252_HIGH.charCodeAt(b - 0x80) : b))
    out += String.fromCharCode(...codes)
  }
  return out
}

/** UTF-16 by its byte-order mark; otherwise strict UTF-8, falling back to Windows-1252. */
export function decodeText(bytes: Uint8Array): string {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le').decode(bytes.subarray(2))
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be').decode(bytes.subarray(2))
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes)
  } catch {
    return decodeWindows1252(bytes)
  }
}

export function withoutBom(text: string): string {
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text
}

const LINE_BREAK = /\r\n|\r|\n/

/** A Markdown file as it is, without its YAML header. */
export function markdownFile(text: string): string {
  return withoutBom(text)
    .replace(/^---[ \t]*(?:\r\n|\r|\n)[\s\S]*?(?:\r\n|\r|\n)---[ \t]*(?:\r\n|\r|\n|$)/, '')
    .replace(/\r\n?/g, '\n')
    .trim()
}

/** Each line a paragraph of its own; blank lines are gaps. */
export function plainTextLines(text: string, out: BlockWriter): void {
  for (const raw of withoutBom(text).split(LINE_BREAK)) {
    const line = raw.replace(/\s+$/, '')
    if (line === '') out.blank()
    else out.line(escapeLineStart(escapeText(line)))
  }
}

/** At least two lines, each with the same number (one or more) of tab characters. */
export function looksTabular(text: string): boolean {
  const lines = withoutBom(text)
    .split(LINE_BREAK)
    .filter((line) => line.trim() !== '')
  if (lines.length < 2) return false
  const tabs = (line: string) => line.split('\t').length - 1
  const first = tabs(lines[0])
  return first >= 1 && lines.every((line) => tabs(line) === first)
}

const DELIMITERS = [',', ';', '\t', '|']

/** Whichever of comma, semicolon, tab and bar splits the first line into the most pieces; comma on a tie. */
export function pickDelimiter(firstLine: string): string {
  let best = ','
  let bestCount = firstLine.split(',').length
  for (const delimiter of DELIMITERS) {
    const count = firstLine.split(delimiter).length
    if (count > bestCount) {
      best = delimiter
      bestCount = count
    }
  }
  return best
}

/**
 * Rows of fields with CSV quoting: a field that starts with a double quote runs to the next
 * lone double quote, and two double quotes inside it stand for one. CR LF, CR or LF end a row.
 */
export function parseDelimited(text: string, delimiter: string): string[][] {
  const rows: string[][] = []
  let row: string[] = []
  let field = ''
  let i = 0
  const endField = () => {
    row.push(field)
    field = ''
  }
  const endRow = () => {
    endField()
    rows.push(row)
    row = []
  }
  while (i < text.length) {
    const c = text[i]
    if (c === '"' && field === '') {
      i++
      while (i < text.length) {
        const q = text.indexOf('"', i)
        if (q < 0) {
          field += text.slice(i)
          i = text.length
          break
        }
        field += text.slice(i, q)
        if (text[q + 1] === '"') {
          field += '"'
          i = q + 2
        } else {
          i = q + 1
          break
        }
      }
      continue
    }
    if (c === delimiter) {
      endField()
      i++
    } else if (c === '\r' || c === '\n') {
      endRow()
      i += c === '\r' && text[i + 1] === '\n' ? 2 : 1
    } else {
      field += c
      i++
    }
  }
  if (field !== '' || row.length > 0) endRow()
  return rows
}

const blank = (cell: string) => cell.trim() === ''

/** Rows without any text dropped, then columns without any text. */
export function dropEmpty(rows: string[][]): string[][] {
  const kept = rows.filter((cells) => !cells.every(blank))
  const width = Math.max(0, ...kept.map((cells) => cells.length))
  const used: number[] = []
  for (let col = 0; col < width; col++) if (kept.some((cells) => !blank(cells[col] ?? ''))) used.push(col)
  return kept.map((cells) => used.map((col) => cells[col] ?? ''))
}

/** Delimited text as a table; nothing when it holds no cell with text. */
export function delimitedTable(text: string, tabSeparated: boolean): string {
  const clean = withoutBom(text)
  const delimiter = tabSeparated ? '\t' : pickDelimiter(clean.split(LINE_BREAK, 1)[0] ?? '')
  const rows = dropEmpty(parseDelimited(clean, delimiter))
  return tableMarkdown(rows.map((cells) => cells.map(cellFromText)))
}

/** The text a cell shows: white space collapsed as a browser does, line breaks kept. */
function cellText(node: Node): string {
  let out = ''
  const walk = (n: Node) => {
    if (n.nodeType === 3) out += (n.nodeValue ?? '').replace(/\s+/g, ' ')
    else if (n.nodeName === 'BR') out += '\n'
    else if (n.nodeName !== 'SCRIPT' && n.nodeName !== 'STYLE') n.childNodes.forEach(walk)
    if (n.nodeName === 'P' || n.nodeName === 'DIV') out += '\n'
  }
  node.childNodes.forEach(walk)
  return out
    .split('\n')
    .map((line) => line.trim())
    .join('\n')
    .trim()
}

/** Every table of an HTML page (a spreadsheet saved as a web page) that holds any text. */
export function htmlTables(html: string, warnings: Warnings): string {
  const doc = new DOMParser().parseFromString(html, 'text/html')
  const tables: string[] = []
  for (const table of Array.from(doc.querySelectorAll('table'))) {
    // Spreadsheets saved as web pages pad their tables with empty rows and columns.
    const rows = dropEmpty(Array.from(table.rows).map((row) => Array.from(row.cells).map(cellText)))
    if (rows.length === 0) continue
    tables.push(tableMarkdown(rows.map((cells) => cells.map((cell) => escapeText(cell)))))
  }
  if (tables.length === 0) warnings.add('No table was found in this file.')
  return tables.join('\n\n')
}

export function plainText(text: string): string {
  const out = new BlockWriter()
  plainTextLines(text, out)
  return out.toMarkdown()
}
