// What the shell hands to its two screens.

import type { PdfImportMode } from '../import/entry'
import type { PageReveal } from './routes'

export interface HomeScreenProps {
  /** `reveal`: the page was found by its text, and opens at the first match. */
  openPage: (noteId: string, folderId: string | null, reveal?: PageReveal) => void
  openNotebook: (notebookId: string) => void
  newNote: () => void
  newNotebook: () => void
  /** Imports a file (not a PDF) as a new page. */
  importDocument: (file: File) => void
  /** Imports a PDF as a new page, as editable text or as page images. */
  importPdf: (file: File, mode: PdfImportMode) => void
  /** Raised after each import; the home screen refreshes when it changes. */
  refreshToken?: number
}

export interface EditorScreenProps {
  noteId: string | null
  folderId: string | null
  /** The page opens with the first match of a text search selected. */
  reveal?: PageReveal | null
  openPage: (noteId: string, folderId: string | null) => void
  openNotebook: (notebookId: string) => void
  newPage: (folderId: string | null) => void
  back: () => void
}
