// What the editor lends its panels: the open page, the editor, and the ways to act on pages.

import type { Editor } from '@tiptap/core'

export interface PanelContext {
  /** The open page; null until its first save. */
  pageId: string | null
  /** The open page's title as typed. */
  title: string
  notebookId: string | null
  editor: Editor
  /** The page's text as last written from the document (kept current by the editor). */
  body: () => string
  /** A window at most half the screen wide (plus 40 px): the panels take their small form. */
  compact: boolean
  /** Changes after a save, a rename, a pin, a delete or a change made in the settings. */
  refreshKey: string
  /** Opens a page (in its notebook) or a notebook, leaving this one as the editor leaves. */
  openPage: (id: string, notebookId: string | null) => void
  openNotebook: (id: string) => void
  /** Follows a link's target as a click on a link in the page does. */
  openLink: (href: string) => void
  newPage: () => void
  /** The open page takes a new title in the editor, saved with the page. */
  renameOpenPage: (title: string) => void
  /** The editor's own delete flow for the open page. */
  deleteOpenPage: () => void
  reportError: (error: unknown) => void
  /** Raises the refresh key after a panel changed something. */
  refresh: () => void
}
