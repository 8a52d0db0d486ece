// The import flows: a file read by the importers becomes a new page, or goes into the open
// page. Loaded with the importers the first time a file is imported.

import { Fragment, Slice, type Node as PMNode } from '@tiptap/pm/model'
import type { EditorView } from '@tiptap/pm/view'
import { endsWithEmptyParagraph, parseBody } from '../body'
import { backend } from '../shell/backend'
import { setImportProgress, showImportNotice } from '../shell/importStatus'
import { getDefaultFont, getDefaultLanguage, getDefaultWrap } from '../shell/preferences'
import type { PdfImportMode } from './entry'
import { importDocument, titleFromFileName, type ImportFile, type SaveAsset } from './index'
import { documentAsPageText, documentIntoPageText, nothingReadText, pdfAsPageText, pdfExtras, pdfIntoPageText } from './notices'

/** Pictures travel as raw bytes: no array of numbers to build and parse for each. */
const storeIn =
  (subdir: string): SaveAsset =>
  (bytes, ext) =>
    backend.saveAssetRaw(bytes, ext, subdir)

/** The Data tab and dropped tables keep no pictures. */
const storeNothing: SaveAsset = async () => ''

class NothingRead extends Error {}

async function readDocument(file: ImportFile, saveAsset: SaveAsset) {
  const result = await importDocument(file, saveAsset)
  if (result.body.trim() === '') throw new NothingRead(nothingReadText(file.name, result.warnings))
  return result
}

const recognise = (png: Uint8Array) => backend.ocrImage(png)

interface PdfRead {
  body: string
  pages: number
  /** What the notices add after the page count. */
  extras: string
  warnings: string[]
}

/** A PDF read in the chosen mode, page by page with `progress`. */
async function readPdf(file: ImportFile, mode: PdfImportMode, progress: (page: number, total: number) => void): Promise<PdfRead> {
  const pdf = await import('./pdf')
  const bytes = new Uint8Array(await file.arrayBuffer())
  if (mode === 'images') {
    const result = await pdf.renderPdfPages(bytes, storeIn('pdf-pages'), progress)
    return { ...result, extras: '', warnings: [] }
  }
  const result = await pdf.importPdfEditable(bytes, storeIn('pdf-images'), recognise, progress)
  if (result.body.trim() === '') throw new NothingRead(nothingReadText(file.name, result.warnings))
  return { ...result, extras: pdfExtras(result.ocrPages, result.warnings) }
}

async function saveNewPage(title: string, body: string) {
  return backend.saveNote({
    id: null,
    title,
    subject: '',
    tags: [],
    language: getDefaultLanguage(),
    font: getDefaultFont(),
    wrap: getDefaultWrap(),
    favorite: false,
    preview: false,
    sidebar: '',
    cursor: 0,
    body,
  })
}

/** The home screen's import: the file becomes a new page. */
export async function importAsNewPage(file: ImportFile, pdfMode: PdfImportMode | null, onImported: () => void): Promise<void> {
  const rendering = pdfMode === 'images'
  setImportProgress({ fileName: file.name, rendering })
  try {
    if (pdfMode) {
      const pdf = await import('./pdf')
      const result = await readPdf(file, pdfMode, (page, total) => setImportProgress({ fileName: file.name, rendering, page, total }))
      const note = await saveNewPage(pdf.titleFromPdfName(file.name), result.body)
      onImported()
      showImportNotice({ text: pdfAsPageText(result.pages, note.title, result.extras) })
      return
    }
    const result = await readDocument(file, storeIn('doc-images'))
    const note = await saveNewPage(titleFromFileName(file.name), result.body)
    onImported()
    showImportNotice({ text: documentAsPageText(file.name, note.title, result.warnings) })
  } catch (error) {
    if (error instanceof NothingRead) showImportNotice({ text: error.message })
    else throw error
  } finally {
    setImportProgress(null)
  }
}

/** The blocks of a Markdown body in the page's schema, without the page's closing empty paragraph. */
function blocksOf(view: EditorView, markdown: string): Fragment {
  const doc = parseBody(markdown, view.state.schema)
  const blocks: PMNode[] = []
  doc.forEach((block) => {
    blocks.push(block)
  })
  if (blocks.length > 1 && endsWithEmptyParagraph(doc)) blocks.pop()
  return Fragment.from(blocks)
}

function livePage(view: EditorView): void {
  if (view.isDestroyed) throw new Error('The page was closed before the import finished.')
}

/** Inserts blocks at the end of the document, before its closing empty paragraph. */
function insertAtEnd(view: EditorView, blocks: Fragment): void {
  const { doc } = view.state
  const last = doc.lastChild
  const pos = last && last.type.name === 'paragraph' && last.content.size === 0 ? doc.content.size - last.nodeSize : doc.content.size
  view.dispatch(view.state.tr.insert(pos, blocks).scrollIntoView())
}

/** The in-page import: the file's content is added at the end of the page. Answers the notice. */
export async function importIntoPage(
  view: EditorView,
  file: ImportFile,
  pdfMode: PdfImportMode | null,
  progress: (page: number, total: number) => void,
): Promise<string> {
  try {
    if (pdfMode) {
      const result = await readPdf(file, pdfMode, progress)
      livePage(view)
      insertAtEnd(view, blocksOf(view, result.body))
      return pdfIntoPageText(result.pages, file.name, result.extras)
    }
    const result = await readDocument(file, storeIn('doc-images'))
    livePage(view)
    insertAtEnd(view, blocksOf(view, result.body))
    return documentIntoPageText(file.name, result.warnings)
  } catch (error) {
    if (error instanceof NothingRead) return error.message
    throw error
  }
}

/** The Data tab's import: a table (or a workbook's tables) at the caret. */
export async function importTableAtCaret(view: EditorView, file: ImportFile): Promise<{ info?: string }> {
  const result = await importDocument(file, storeNothing)
  if (result.body.trim() === '') return { info: result.warnings[0] ?? 'That file has no rows to import.' }
  livePage(view)
  view.dispatch(view.state.tr.replaceSelection(new Slice(blocksOf(view, result.body), 0, 0)).scrollIntoView())
  return result.warnings.length > 0 ? { info: result.warnings.join(' ') } : {}
}

/** A dropped spreadsheet, after the top-level block at `pos`; false when the file holds no data. */
export async function importTableAfterBlock(view: EditorView, file: ImportFile, pos: number): Promise<boolean> {
  const result = await importDocument(file, storeNothing)
  if (result.body.trim() === '') return false
  livePage(view)
  const { doc } = view.state
  const $pos = doc.resolve(Math.max(0, Math.min(pos, doc.content.size)))
  const at = $pos.depth > 0 ? $pos.after(1) : $pos.pos
  view.dispatch(view.state.tr.insert(at, blocksOf(view, result.body)).scrollIntoView())
  return true
}
