// What the shell hands to its two screens.

export interface HomeScreenProps {
  openPage: (noteId: string, folderId: string | null) => void
  openNotebook: (notebookId: string) => void
  newNote: () => void
  newNotebook: () => void
  /** Raised after each import; the home screen refreshes when it changes. */
  refreshToken?: number
}

export interface EditorScreenProps {
  noteId: string | null
  folderId: string | null
  openPage: (noteId: string, folderId: string | null) => void
  openNotebook: (notebookId: string) => void
  newPage: (folderId: string | null) => void
  back: () => void
}
