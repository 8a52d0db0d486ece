// The graph notes from "get_link_graph": read at once, again whenever the window regains the
// focus, and `delayMs` after each change of `refreshKey`. An answer equal to the one shown
// keeps the old array, so the layout does not move; a late answer of an older request is dropped.

import { useEffect, useRef, useState } from 'react'
import { backend } from '../shell/backend'
import { errorText } from '../shell/format'
import { sameGraphNotes } from './build'
import type { GraphNote } from './types'

export interface LinkGraphState {
  notes: GraphNote[] | null
  error: string | null
}

export function useLinkGraph(refreshKey: unknown = 0, delayMs = 0): LinkGraphState {
  const [state, setState] = useState<LinkGraphState>({ notes: null, error: null })
  const serial = useRef(0)

  const read = useRef(() => {
    const mine = ++serial.current
    backend
      .getLinkGraph()
      .then((notes) => {
        if (mine !== serial.current) return
        setState((old) => ({ notes: old.notes && sameGraphNotes(old.notes, notes) ? old.notes : notes, error: null }))
      })
      .catch((e: unknown) => {
        if (mine === serial.current) setState((old) => ({ notes: old.notes, error: errorText(e) }))
      })
  }).current

  useEffect(() => {
    read()
    window.addEventListener('focus', read)
    return () => {
      window.removeEventListener('focus', read)
      serial.current++
    }
  }, [read])

  const firstKey = useRef(refreshKey)
  useEffect(() => {
    if (refreshKey === firstKey.current) return
    firstKey.current = refreshKey
    const timer = setTimeout(read, delayMs)
    return () => clearTimeout(timer)
  }, [refreshKey, delayMs, read])

  return state
}
