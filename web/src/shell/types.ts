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

/**
 * A page found by its text: the summary's grouping fields and a short excerpt around the best
 * match, in which each matched word sits between U+E000 and U+E001.
 */
export interface TextHit {
  id: string
  title: string
  kind: string
  folder: string
  subject: string
  tags: string[]
  updatedAt: string
  snippet: string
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

/** A copy of a page's earlier content that a save kept in the Recycle Bin. */
export interface KeptCopy {
  /** Its Recycle Bin item. */
  id: string
  title: string
}

/**
 * The reply of "save_note": the saved note, with `keptOutsideVersion` only when another
 * program had changed the file since the page got it, and that version went to the bin.
 */
export interface SavedNote extends Note {
  keptOutsideVersion?: KeptCopy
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

/** How a sync went ("sync_now", and the last one in "get_sync_status"). */
export interface SyncResult {
  at: string
  ok: boolean
  message: string
  received: number
  sent: boolean
  conflicts: string[]
}

/** "get_sync_status": the settings the backend reads, the last sync, and where the password is kept. */
export interface SyncStatus {
  remote: string
  user: string
  everyMinutes: number
  lastSync: SyncResult | null
  passwordStore: 'keyring' | 'file'
  /** The file that keeps the password when no keyring service runs; empty otherwise. */
  passwordFile: string
  hasPassword: boolean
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
