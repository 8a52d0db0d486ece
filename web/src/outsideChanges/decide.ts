// What an open page does when its note file was changed or removed by another program.
//
// A page without unsaved edits simply shows the file's new content. A page with unsaved edits
// asks the user which version wins, without reading the file first: reading it would tell the
// backend that the page holds that version, and the save-time check that keeps an overwritten
// outside version in the Recycle Bin would then keep nothing. When the stream only says that
// anything may have changed (a reconnection, a burst of changes), a page with unsaved edits
// asks nothing: if its file did change, that check keeps the other version at the next save.

import { changeFor, type NotesChange } from '../shell/backendEvents'
import type { Note } from '../shell/types'

/** What the page shows about its file. */
export type OutsideState = 'none' | 'conflict' | 'removed'

/** The first step on an event: nothing, read the file and compare, ask the user, or say the file is gone. */
export type FirstStep = 'ignore' | 'check' | 'conflict' | 'removed'

export interface PageSituation {
  /** The page's note id; null for a page never saved. */
  id: string | null
  dirty: boolean
  state: OutsideState
}

export function firstStep(change: NotesChange, page: PageSituation): FirstStep {
  if (page.id === null) return 'ignore'
  const concern = changeFor(change, page.id)
  if (concern === null) return 'ignore'
  if (concern === 'removed') return 'removed'
  // The user already has the question in front of them; the answer reads the file as it is then.
  if (page.state === 'conflict') return 'ignore'
  // A file that is back, or a page with nothing to lose: read and compare.
  if (page.state === 'removed' || !page.dirty) return 'check'
  return change.refresh ? 'ignore' : 'conflict'
}

/** The stored fields whose change the page shows; view state (caret, wrap) is the page's own. */
export function storedFingerprint(note: Pick<Note, 'title' | 'subject' | 'tags' | 'language' | 'font' | 'body' | 'folder'>): string {
  return JSON.stringify([note.title, note.subject, note.tags, note.language, note.font, note.folder, note.body])
}

/** After reading the file: reload when it differs from what the page last read or saved. */
export function afterCheck(read: Note | 'gone' | 'unreadable', known: string, dirty: boolean): 'reload' | 'conflict' | 'removed' | 'same' {
  if (read === 'gone') return 'removed'
  // A file caught half-written, or broken, is looked at again at its next change.
  if (read === 'unreadable') return 'same'
  if (storedFingerprint(read) === known) return 'same'
  return dirty ? 'conflict' : 'reload'
}

/** Whether a failed "get_note" means the note is gone rather than unreadable. */
export const isNotFound = (error: unknown) => typeof error === 'string' && error.startsWith('Note not found')
