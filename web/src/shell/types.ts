// The records the backend's commands answer with, as the page reads them.

/** A note as the index knows it: no body, no view state. */
export interface NoteSummary {
  id: string
  title: string
  subject: string
  tags: string[]
  kind: string
  folder: string
  language: string
  font: string
  favorite: boolean
  pinned: boolean
  position: number
  createdAt: string
  updatedAt: string
  path: string
}

/** A full note, as "get_note" and "save_note" answer. */
export interface Note extends NoteSummary {
  wrap: boolean
  preview: boolean
  sidebar: string
  cursor: number
  lastPage: string
  body: string
}

/** The argument of "save_note"; only the title is required. */
export interface NoteInput {
  id?: string | null
  title: string
  subject?: string
  tags?: string[]
  kind?: string
  folder?: string
  language?: string
  font?: string
  favorite?: boolean
  wrap?: boolean
  preview?: boolean
  sidebar?: string
  cursor?: number
  body?: string
}

/** One note of the link graph. */
export interface GraphNode {
  id: string
  title: string
  kind: string
  folder: string
  subject: string
  tags: string[]
  createdAt: string
  updatedAt: string
  links: string[]
  attachments: string[]
}

/** One visible item of the Recycle Bin. */
export interface TrashEntry {
  id: string
  title: string
  subject: string
  kind: string
  deletedAt: string
  expiresAt: string
  size: number
  pageCount: number
  original: string
  file: string
}

export interface TrashPreview {
  title: string
  body: string
  truncated: boolean
}

/** One recorded version of a page ("list_page_history"), newest first. */
export interface PageVersion {
  /** The version's id: 40 hexadecimal digits. */
  version: string
  /** When it was recorded, YYYY-MM-DDTHH:MM:SSZ. */
  at: string
  size: number
  /** What happened: "Edited “Plan”", "Restored “Plan” from the Recycle Bin"… */
  summary: string
}

export interface StorageCategory {
  id: string
  bytes: number
  count: number
}

export interface StorageUsage {
  total: number
  path: string
  categories: StorageCategory[]
}

/** One line found by text recognition, in pixels of the image. */
export interface TextLine {
  text: string
  x: number
  y: number
  width: number
  height: number
}

export interface UpdateCheck {
  currentVersion: string
  latestVersion: string
  updateAvailable: boolean
  size: number
  canInstall: boolean
  downloadUrl: string | null
}

export interface DownloadProgress {
  received: number
  total: number
}

export type BackgroundSlot = 'home' | 'editor'

export interface Backgrounds {
  home: string | null
  editor: string | null
}
