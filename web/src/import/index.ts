// The document importer: a chosen file becomes note body Markdown, with its pictures stored
// through the caller's asset callback. Loaded on first use.

import { importOldWord, writeWordText } from './doc'
import { importWordPackage } from './docx'
import { BlockWriter, Warnings } from './markdown'
import { OfficePackage } from './package'
import type { SaveAsset } from './pictures'
import { importOldPresentation } from './ppt'
import { importPresentation } from './pptx'
import { rtfToText } from './rtf'
import { decodeText, delimitedTable, htmlTables, looksTabular, markdownFile, plainText } from './text'
import { importWorkbook } from './xlsx'

export type { SaveAsset } from './pictures'
export { looksTabular } from './text'

export interface ImportResult {
  body: string
  warnings: string[]
}

/** What the importer needs of a file: its name and its bytes. */
export interface ImportFile {
  name: string
  arrayBuffer(): Promise<ArrayBuffer>
}

export const DOC_IMPORT_EXTENSIONS = ['md', 'markdown', 'txt', 'csv', 'tsv', 'xlsx', 'xlsm', 'xls', 'docx', 'doc', 'rtf', 'pptx', 'ppt']

/** The text after the last ".", lower-cased; empty without a dot. */
export function fileExtension(name: string): string {
  const dot = name.lastIndexOf('.')
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase()
}

/** The page title an imported file gets. */
export function titleFromFileName(name: string): string {
  const dot = name.lastIndexOf('.')
  const title = (dot < 0 ? name : name.slice(0, dot)).replace(/[#$]/g, '').trim()
  return Array.from(title || 'Imported document')
    .slice(0, 120)
    .join('')
}

const startsWith = (bytes: Uint8Array, ...prefix: number[]) => prefix.every((b, i) => bytes[i] === b)
const isZip = (bytes: Uint8Array) => startsWith(bytes, 0x50, 0x4b)
const isRtf = (bytes: Uint8Array) => startsWith(bytes, 0x7b, 0x5c, 0x72, 0x74, 0x66) // {\rtf

const WORD = 'a Word document'

function rtf(bytes: Uint8Array): string {
  const out = new BlockWriter()
  writeWordText(rtfToText(bytes), out)
  return out.toMarkdown()
}

async function bodyOf(ext: string, bytes: Uint8Array, saveAsset: SaveAsset, warnings: Warnings): Promise<string> {
  switch (ext) {
    case 'md':
    case 'markdown':
      return markdownFile(decodeText(bytes))
    case 'txt': {
      const text = decodeText(bytes)
      return looksTabular(text) ? delimitedTable(text, true) : plainText(text)
    }
    case 'csv':
    case 'tsv':
      return delimitedTable(decodeText(bytes), ext === 'tsv')
    case 'xlsx':
    case 'xlsm':
      return importWorkbook(await OfficePackage.open(bytes, 'an Excel workbook'), warnings)
    case 'xls': {
      if (isZip(bytes)) return importWorkbook(await OfficePackage.open(bytes, 'an Excel workbook'), warnings)
      if (startsWith(bytes, 0xd0, 0xcf)) {
        throw new Error(
          "Old binary .xls files can't be read — in Excel use File → Save As → Excel Workbook (.xlsx) or CSV, then import that.",
        )
      }
      const text = decodeText(bytes)
      return /<table[\s>]/i.test(text) ? htmlTables(text, warnings) : delimitedTable(text, true)
    }
    case 'docx':
      return importWordPackage(await OfficePackage.open(bytes, WORD), saveAsset, warnings)
    case 'doc':
      if (isRtf(bytes)) return rtf(bytes)
      if (isZip(bytes)) return importWordPackage(await OfficePackage.open(bytes, WORD), saveAsset, warnings)
      return importOldWord(bytes, warnings)
    case 'rtf':
      return rtf(bytes)
    case 'pptx':
      return importPresentation(await OfficePackage.open(bytes, 'a PowerPoint presentation'), saveAsset, warnings)
    case 'ppt':
      return importOldPresentation(bytes, warnings)
    default:
      throw new Error(`".${ext}" files can't be imported.`)
  }
}

/** Reads a document into note body Markdown; pictures go through `saveAsset`. */
export async function importDocument(file: ImportFile, saveAsset: SaveAsset): Promise<ImportResult> {
  const warnings = new Warnings()
  const bytes = new Uint8Array(await file.arrayBuffer())
  const body = await bodyOf(fileExtension(file.name), bytes, saveAsset, warnings)
  return { body, warnings: warnings.all }
}
