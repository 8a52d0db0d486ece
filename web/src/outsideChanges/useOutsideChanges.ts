// The open page's side of outside changes: it listens to the backend's events, decides with
// the rules of ./decide, and tells the editor screen to reload or what to show.

import { useCallback, useEffect, useRef, useState } from 'react'
import { backend } from '../shell/backend'
import { mergeChanges, notesEvents, type NotesChange } from '../shell/backendEvents'
import { errorText } from '../shell/format'
import type { Note } from '../shell/types'
import { afterCheck, firstStep, isNotFound, storedFingerprint, type OutsideState } from './decide'

/** Changes of one burst are handled together. */
const SETTLE_MS = 150

export interface OutsideChangeHooks {
  pageId(): string | null
  isDirty(): boolean
  /** Resolves once no save of the page is running. */
  whenSaved(): Promise<void>
  /** Shows the note read from the file in place of the page's content, keeping the caret where it can. */
  reload(note: Note): void
  /** The page's text no longer matches any file: it counts as unsaved. */
  markUnsaved(): void
  /** The user is asked which version wins: an automatic save must not answer for them. */
  holdAutosave(): void
  reportError(error: unknown): void
}

export function useOutsideChanges(hooks: OutsideChangeHooks) {
  const hooksRef = useRef(hooks)
  hooksRef.current = hooks
  const [state, setState] = useState<OutsideState>('none')
  const stateRef = useRef(state)
  stateRef.current = state
  // What the page last read from its file or saved into it.
  const known = useRef<string | null>(null)
  const busy = useRef(false)

  const setBoth = (next: OutsideState) => {
    stateRef.current = next
    setState(next)
  }

  const readStored = async (id: string): Promise<Note | 'gone' | 'unreadable'> => {
    try {
      return await backend.getNote(id)
    } catch (e) {
      return isNotFound(e) ? 'gone' : 'unreadable'
    }
  }

  const handle = useCallback(async (change: NotesChange) => {
    const h = hooksRef.current
    await h.whenSaved()
    const id = h.pageId()
    const step = firstStep(change, { id, dirty: h.isDirty(), state: stateRef.current })
    if (step === 'ignore' || id === null) return
    if (step === 'conflict') {
      h.holdAutosave()
      setBoth('conflict')
      return
    }
    if (step === 'removed') {
      if (stateRef.current !== 'removed') h.markUnsaved()
      setBoth('removed')
      return
    }
    const read = await readStored(id)
    if (hooksRef.current.pageId() !== id) return
    const wasRemoved = stateRef.current === 'removed'
    const outcome = afterCheck(read, known.current ?? '', h.isDirty())
    if (outcome === 'removed') {
      if (!wasRemoved) h.markUnsaved()
      setBoth('removed')
      return
    }
    if (read === 'gone' || read === 'unreadable') return
    if (wasRemoved) setBoth('none')
    if (outcome === 'reload') {
      known.current = storedFingerprint(read)
      h.reload(read)
    } else if (outcome === 'conflict') {
      h.holdAutosave()
      setBoth('conflict')
    }
  }, [])

  // Events of one burst settle into one change; one check runs at a time.
  useEffect(() => {
    let pending: NotesChange | null = null
    let timer: number | undefined
    const run = async () => {
      if (busy.current || !pending) return
      const change = pending
      pending = null
      busy.current = true
      try {
        await handle(change)
      } finally {
        busy.current = false
      }
      if (pending) void run()
    }
    const stop = notesEvents.subscribe((change) => {
      pending = mergeChanges(pending, change)
      window.clearTimeout(timer)
      timer = window.setTimeout(() => void run(), SETTLE_MS)
    })
    return () => {
      stop()
      window.clearTimeout(timer)
    }
  }, [handle])

  return {
    state,
    /** Whether the user is being asked which version wins. */
    asking: useCallback(() => stateRef.current === 'conflict', []),
    /**
     * The page read or saved this version of its note. A save answers an open question (the
     * user's text won, and the save kept the other version in the bin) and gives a deleted
     * page its file again.
     */
    noteKnown: useCallback((note: Note) => {
      known.current = storedFingerprint(note)
      if (stateRef.current !== 'none') setBoth('none')
    }, []),
    /** The user's text wins: the next save writes it (and keeps the other version in the Recycle Bin). */
    keepMine: useCallback(() => setBoth('none'), []),
    /** The file's version wins: the page shows it, and its unsaved edits are dropped. */
    loadTheirs: useCallback(async () => {
      const h = hooksRef.current
      const id = h.pageId()
      if (id === null) return
      try {
        const note = await backend.getNote(id)
        known.current = storedFingerprint(note)
        setBoth('none')
        h.reload(note)
      } catch (e) {
        if (isNotFound(e)) setBoth('removed')
        else h.reportError(errorText(e))
      }
    }, []),
  }
}
