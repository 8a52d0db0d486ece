// What the screens call to import files. This module stays small: the importers themselves
// load the first time a file is imported.

import type { Editor } from '@tiptap/core'
import type { EditorView } from '@tiptap/pm/view'
import { useSyncExternalStore } from 'react'
import { errorText } from '../shell/format'
import { showImportNotice } from '../shell/importStatus'

export type PdfImportMode = 'editable' | 'images'

/** The file choosers of the Import buttons. */
export const IMPORT_ACCEPT = '.pdf,application/pdf,.docx,.doc,.rtf,.pptx,.ppt,.md,.markdown,.txt,.csv,.tsv,.xlsx,.xlsm,.xls'
/** The Data tab's chooser of tables. */
export const TABLE_IMPORT_ACCEPT = '.csv,.tsv,.txt,.xlsx,.xlsm,.xls,text/csv,text/tab-separated-values'

export const isPdfFile = (name: string) => name.toLowerCase().endsWith('.pdf')

/** Files that dropped on a page become a table there. */
export const isSpreadsheetFile = (name: string) => /\.(csv|tsv|xlsx|xlsm|xls)$/i.test(name)

const loadFlows = () => import('./flows')

// ---- the home screen: a file becomes a new page ----

/**
 * Imports a file as a new page (PDFs in the chosen mode), with the shell's progress card and
 * notice; `onImported` runs once the page is saved.
 */
export async function importAsNewPage(file: File, pdfMode: PdfImportMode | null, onImported: () => void): Promise<void> {
  try {
    const flows = await loadFlows()
    await flows.importAsNewPage(file, pdfMode, onImported)
  } catch (error) {
    showImportNotice({ text: `Import failed: ${errorText(error)}`, error: true })
  }
}

// ---- inside a page ----

export interface PageImportState {
  /** Imports running in the page. */
  running: number
  page?: number
  total?: number
  notice: string | null
  /** A PDF waiting for the choice between editable text and page images. */
  pdf: { file: File; editor: Editor } | null
}

const NOTICE_MS = 4000
let state: PageImportState = { running: 0, notice: null, pdf: null }
let noticeTimer: ReturnType<typeof setTimeout> | null = null
const listeners = new Set<() => void>()

function update(next: Partial<PageImportState>): void {
  state = { ...state, ...next }
  for (const listener of listeners) listener()
}

export const pageImportStatus = {
  started: () => update({ running: state.running + 1, page: undefined, total: undefined }),
  progress: (page: number, total: number) => update({ page, total }),
  finished: () => update({ running: Math.max(0, state.running - 1) }),
  notice(text: string): void {
    if (noticeTimer !== null) clearTimeout(noticeTimer)
    update({ notice: text })
    noticeTimer = setTimeout(() => {
      noticeTimer = null
      update({ notice: null })
    }, NOTICE_MS)
  },
}

export function usePageImport(): PageImportState {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener)
      return () => listeners.delete(listener)
    },
    () => state,
  )
}

/** The progress line of the page's card, with a running export. */
export function pageProgressText(exporting: boolean, importing: PageImportState): string {
  if (importing.running === 0) return 'Exporting…'
  const count = importing.total ? ` ${importing.page ?? 0}/${importing.total}` : ''
  return exporting ? `Exporting · Importing…${count}` : `Importing…${count}`
}

/**
 * Imports a file chosen in the page into it, at the end of the document: documents at once,
 * a PDF once the user chose between editable text and page images.
 */
export function importIntoPage(editor: Editor, file: File): void {
  if (isPdfFile(file.name)) {
    update({ pdf: { file, editor } })
    return
  }
  void runInPage(editor, file, null)
}

/** The answer to the PDF question; null cancels. */
export function choosePdfMode(mode: PdfImportMode | null): void {
  const pending = state.pdf
  update({ pdf: null })
  if (pending && mode) void runInPage(pending.editor, pending.file, mode)
}

async function runInPage(editor: Editor, file: File, pdfMode: PdfImportMode | null): Promise<void> {
  pageImportStatus.started()
  try {
    const flows = await loadFlows()
    pageImportStatus.notice(await flows.importIntoPage(editor.view, file, pdfMode, pageImportStatus.progress))
  } catch (error) {
    pageImportStatus.notice(`Import failed: ${errorText(error)}`)
  } finally {
    pageImportStatus.finished()
  }
}

export interface TableImportOutcome {
  /** Shown as an information line: the warnings, or why nothing was inserted. */
  info?: string
  /** Shown as an error: why the file couldn't be read. */
  error?: string
}

/** The Data tab's Import CSV: a spreadsheet or delimited file inserted as a table at the caret. */
export async function importTableAtCaret(editor: Editor, file: File): Promise<TableImportOutcome> {
  try {
    const flows = await loadFlows()
    return await flows.importTableAtCaret(editor.view, file)
  } catch (error) {
    return { error: errorText(error) }
  }
}

/**
 * A spreadsheet file dropped on the page, inserted after the top-level block at `pos`; failures
 * go to `reportError`.
 */
export async function importDroppedTable(view: EditorView, file: File, pos: number, reportError: (text: string) => void): Promise<void> {
  try {
    const flows = await loadFlows()
    const inserted = await flows.importTableAfterBlock(view, file, pos)
    if (!inserted) reportError(`"${file.name}" has no data to import.`)
  } catch (error) {
    reportError(`Couldn't import "${file.name}": ${errorText(error)}`)
  }
}
