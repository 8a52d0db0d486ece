// The route between the home screen and the editor.

/** What a page opened from a text search shows first: the first place where the words stand. */
export interface PageReveal {
  /** The query as typed. */
  query: string
  /** The words the search marked in the hit's excerpt. */
  words: string[]
}

export interface Route {
  name: 'home' | 'editor'
  /** The page open in the editor; null for a page not yet saved. */
  noteId: string | null
  /** The notebook the page belongs to; null for a loose page. */
  folderId: string | null
  /** Raised each time a new unsaved page is started. */
  nonce: number
  /** Set when the page was opened from a text search. */
  reveal?: PageReveal | null
}

export const HOME: Route = { name: 'home', noteId: null, folderId: null, nonce: 0 }

export const openPage = (route: Route, noteId: string, folderId: string | null, reveal: PageReveal | null = null): Route => ({
  ...route,
  name: 'editor',
  noteId,
  folderId,
  reveal,
})

export const newPage = (route: Route, folderId: string | null): Route => ({
  name: 'editor',
  noteId: null,
  folderId,
  nonce: route.nonce + 1,
})

export const goHome = (route: Route): Route => ({ ...route, name: 'home', noteId: null, folderId: null, reveal: null })

/** Every navigation to another page, or to a fresh new page, gets a fresh editor instance. */
export function editorKey(route: Route): string {
  return route.noteId ?? `new-${route.nonce}`
}

/** The page of a notebook to open: its last page if it still has it, else the first; null for none. */
export function notebookStartPage(lastPage: string, pageIds: string[]): string | null {
  if (lastPage && pageIds.includes(lastPage)) return lastPage
  return pageIds[0] ?? null
}
