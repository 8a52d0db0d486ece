// BackendClient: one function per command of the backend's command table. Each resolves
// with the command's JSON result or rejects with the backend's error text.

import { httpInvoke, type Invoke } from './transport'
import type {
  BackgroundSlot,
  Backgrounds,
  DownloadProgress,
  GraphNode,
  Note,
  NoteInput,
  NoteSummary,
  PageVersion,
  SavedNote,
  StorageUsage,
  SyncResult,
  SyncStatus,
  TextHit,
  TextLine,
  TrashEntry,
  TrashPreview,
  UpdateCheck,
} from './types'

/** Bytes travel as a JSON array of numbers 0 to 255. */
export function byteArray(data: Uint8Array | ArrayBuffer): number[] {
  return Array.from(data instanceof Uint8Array ? data : new Uint8Array(data))
}

export function createBackendClient(invoke: Invoke) {
  const call = <T>(command: string, args: Record<string, unknown> = {}) => invoke(command, args) as Promise<T>

  return {
    // Listing and search
    listNotes: () => call<NoteSummary[]>('list_notes'),
    searchNotes: (text: string, tags: string[], subjects: string[]) =>
      call<NoteSummary[]>('search_notes', { text, tags, subjects }),
    getSubjects: () => call<string[]>('get_subjects'),
    /** Pages whose title or text hold the words, best first; `limit` null means the backend's default (50). */
    searchText: (query: string, limit: number | null = null) => call<TextHit[]>('search_text', { query, limit }),

    // Notes
    getNote: (id: string) => call<Note>('get_note', { id }),
    saveNote: (input: NoteInput) => call<SavedNote>('save_note', { input }),
    deleteNote: (id: string) => call<null>('delete_note', { id }),
    renameNote: (id: string, title: string) => call<NoteSummary>('rename_note', { id, title }),

    // Organisation and view state
    setPinned: (id: string, pinned: boolean) => call<NoteSummary>('set_pinned', { id, pinned }),
    setFavorite: (id: string, favorite: boolean) => call<NoteSummary>('set_favorite', { id, favorite }),
    setViewState: (id: string, wrap: boolean, preview: boolean, sidebar: string, cursor: number) =>
      call<null>('set_view_state', { id, wrap, preview, sidebar, cursor }),
    listFolderPages: (folder: string) => call<NoteSummary[]>('list_folder_pages', { folder }),
    setFolderPage: (id: string, page: string) => call<null>('set_folder_page', { id, page }),
    setPageOrder: (folder: string, ids: string[]) => call<null>('set_page_order', { folder, ids }),

    // Links and graph
    findBacklinks: (id: string) => call<NoteSummary[]>('find_backlinks', { id }),
    getLinkGraph: () => call<GraphNode[]>('get_link_graph'),
    /** The saved layout as JSON text (node id to [x, y]), or empty text. */
    loadGraphLayout: () => call<string>('load_graph_layout'),
    saveGraphLayout: (json: string) => call<null>('save_graph_layout', { json }),
    /** Registered by the backend; the page itself never rebuilds the index. */
    rebuildIndex: () => call<number>('rebuild_index_command'),

    // Page history
    listPageHistory: (id: string) => call<PageVersion[]>('list_page_history', { id }),
    getPageVersion: (id: string, version: string) => call<Note>('get_page_version', { id, version }),
    /** Saves the version as the page; the text it replaces stays in the history. */
    restorePageVersion: (id: string, version: string) => call<Note>('restore_page_version', { id, version }),

    // Sync
    getSyncStatus: () => call<SyncStatus>('get_sync_status'),
    syncNow: () => call<SyncResult>('sync_now'),
    /** An empty password forgets the one kept for the remote. */
    setSyncPassword: (remote: string, password: string) => call<SyncStatus>('set_sync_password', { remote, password }),

    // Recycle Bin
    listTrash: () => call<TrashEntry[]>('list_trash'),
    previewTrashItem: (id: string) => call<TrashPreview>('preview_trash_item', { id }),
    restoreTrashItem: (id: string) => call<number>('restore_trash_item', { id }),
    deleteTrashItem: (id: string) => call<number>('delete_trash_item', { id }),
    emptyTrash: () => call<number>('empty_trash'),

    // Assets
    saveAsset: (data: Uint8Array | ArrayBuffer, ext: string, name?: string | null, subdir?: string | null) =>
      call<string>('save_asset', { data: byteArray(data), ext, name: name ?? undefined, subdir: subdir ?? undefined }),
    /** Sends the bytes unencoded; the extension and sub-folder travel in the "x-ext" and "x-subdir" headers. */
    saveAssetRaw: (data: Uint8Array, ext: string, subdir?: string | null) =>
      invoke('save_asset_raw', {}, { rawBody: data, headers: subdir ? { 'x-ext': ext, 'x-subdir': subdir } : { 'x-ext': ext } }) as Promise<string>,
    getAssetsDir: () => call<string>('get_assets_dir'),
    listAssets: (subdir?: string | null) => call<string[]>('list_assets', { subdir: subdir ?? undefined }),
    deleteAsset: (rel: string) => call<null>('delete_asset', { rel }),
    getStorageUsage: () => call<StorageUsage>('get_storage_usage'),
    deleteSignature: (name: string) => call<null>('delete_signature', { name }),

    // Exports and text recognition
    exportPdf: (title: string) => call<string>('export_pdf', { title }),
    exportNote: (id: string) => call<string>('export_note', { id }),
    exportDoc: (title: string, html: string) => call<string>('export_doc', { title, html }),
    ocrImage: (data: Uint8Array | ArrayBuffer) => call<TextLine[]>('ocr_image', { data: byteArray(data) }),

    // Updates
    checkForUpdate: () => call<UpdateCheck>('check_for_update'),
    /**
     * The loopback transport has no push channel, so progress can only come back with the
     * reply; this copy never downloads, and the command answers with its explanation.
     */
    downloadUpdate: (onProgress: (progress: DownloadProgress) => void) => {
      void onProgress
      return call<null>('download_update', { onProgress: null })
    },
    installUpdate: () => call<null>('install_update'),

    // Preferences, backgrounds, launch at login
    getBackgrounds: () => call<Backgrounds>('get_backgrounds'),
    setBackground: (slot: BackgroundSlot, data: Uint8Array | ArrayBuffer, ext: string) =>
      call<string>('set_background', { slot, data: byteArray(data), ext }),
    clearBackground: (slot: BackgroundSlot) => call<null>('clear_background', { slot }),
    getAutostart: () => call<boolean>('get_autostart'),
    setAutostart: (enabled: boolean) => call<null>('set_autostart', { enabled }),
    savePreferences: (prefs: Record<string, string>, options: { keepalive?: boolean } = {}) =>
      invoke('save_preferences', { prefs }, options) as Promise<null>,

    // Windows and links
    openNewWindow: () => call<null>('open_new_window'),
    openExternal: (url: string) => call<null>('open_external', { url }),
  }
}

export type BackendClient = ReturnType<typeof createBackendClient>

/** The page's client, talking to the loopback server that served it. */
export const backend: BackendClient = createBackendClient(httpInvoke)
