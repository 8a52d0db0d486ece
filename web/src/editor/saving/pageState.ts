// What the editor keeps about the open page beyond its document, and the pure rules on it:
// the content fingerprint, the view-state key and the record sent with "save_note".

import type { NoteInput } from '../../shell/types'

export type SaveStatus = 'idle' | 'unsaved' | 'saving' | 'saved' | 'error'

export type SidebarTab = '' | 'elements' | 'images' | 'media' | 'tools' | 'data'

/** The fields of a page that saving writes; view state (wrap, preview, sidebar, cursor) is apart. */
export interface PageContent {
  title: string
  subject: string
  tags: string[]
  language: string
  font: string
  body: string
}

export interface ViewState {
  wrap: boolean
  preview: boolean
  sidebar: string
  cursor: number
}

/** Tags as saved: each trimmed, empty ones dropped. */
export function cleanTags(tags: readonly string[]): string[] {
  return tags.map((tag) => tag.trim()).filter((tag) => tag !== '')
}

/** The text compared with the baseline to tell whether the page has unsaved changes. */
export function contentFingerprint(content: PageContent): string {
  return JSON.stringify([
    content.title.trim(),
    content.subject.trim(),
    cleanTags(content.tags),
    content.language,
    content.font,
    content.body,
  ])
}

export function viewStateKey(view: Pick<ViewState, 'wrap' | 'preview' | 'sidebar'>): string {
  return `${view.wrap}|${view.preview}|${view.sidebar}`
}

/** "#" and "$" start tags and subjects in searches, so titles never carry them. */
export function cleanTitleInput(text: string): string {
  return text.replace(/[#$]/g, '')
}

/** The body as stored: the writer's Markdown without trailing newlines. */
export function trimBody(markdown: string): string {
  return markdown.replace(/[\r\n]+$/, '')
}

export function buildNoteInput(
  id: string | null,
  content: PageContent,
  view: ViewState,
  favorite: boolean,
  folder: string | null,
): NoteInput {
  return {
    id,
    title: content.title,
    // Pages inside a notebook keep no subject and no tags.
    subject: folder ? '' : content.subject,
    tags: folder ? [] : cleanTags(content.tags),
    language: content.language,
    font: content.font,
    favorite,
    wrap: view.wrap,
    preview: view.preview,
    sidebar: view.sidebar,
    cursor: view.cursor,
    body: content.body,
    folder: folder ?? '',
  }
}
