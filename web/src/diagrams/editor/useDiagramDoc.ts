// The diagram being edited, its selection and its history. Every change is handed to the page
// at once; a gesture (a drag) shows drafts and becomes one change when it ends.

import { useCallback, useMemo, useRef, useState } from 'react'
import { EMPTY_SELECTION, pruneSelection, type Selection } from '../edit'
import { emptyHistory, record, redo as redoStep, undo as undoStep, type History } from '../history'
import type { Diagram } from '../model'

export interface DocState {
  diagram: Diagram
  selection: Selection
}

export interface ChangeOptions {
  /** Changes of the same kind in quick succession are one undo step. */
  kind?: string | null
  /** The selection afterwards; by default the current one without what no longer exists. */
  select?: Selection
}

export interface DiagramDoc {
  state: DocState
  /** The latest state, for handlers that outlive a render. */
  current: () => DocState
  apply: (change: (diagram: Diagram) => Diagram, options?: ChangeOptions) => void
  /** Shows a draft during a gesture, without history or writing to the page. */
  preview: (diagram: Diagram) => void
  /** Ends a gesture that started from `before`. */
  commit: (before: Diagram, after: Diagram, options?: ChangeOptions) => void
  select: (selection: Selection) => void
  undo: () => void
  redo: () => void
  canUndo: boolean
  canRedo: boolean
}

export function useDiagramDoc(initial: Diagram, onChange: (diagram: Diagram) => void): DiagramDoc {
  const [state, setState] = useState<DocState>({ diagram: initial, selection: EMPTY_SELECTION })
  const [, setHistoryVersion] = useState(0)
  const stateRef = useRef(state)
  const history = useRef<History<Diagram>>(emptyHistory())
  // The last diagram handed to the page: a draft is never written.
  const written = useRef(initial)
  const changeRef = useRef(onChange)
  changeRef.current = onChange

  const set = useCallback((next: DocState) => {
    stateRef.current = next
    setState(next)
  }, [])

  const write = useCallback((diagram: Diagram) => {
    if (diagram === written.current) return
    written.current = diagram
    changeRef.current(diagram)
  }, [])

  const commit = useCallback(
    (before: Diagram, after: Diagram, options: ChangeOptions = {}) => {
      const selection = options.select ?? pruneSelection(after, stateRef.current.selection)
      if (after === before) {
        set({ diagram: after, selection })
        return
      }
      history.current = record(history.current, before, options.kind ?? null, Date.now())
      setHistoryVersion((v) => v + 1)
      set({ diagram: after, selection })
      write(after)
    },
    [set, write],
  )

  const apply = useCallback(
    (change: (diagram: Diagram) => Diagram, options: ChangeOptions = {}) => {
      const before = stateRef.current.diagram
      commit(before, change(before), options)
    },
    [commit],
  )

  const step = useCallback(
    (which: 'undo' | 'redo') => {
      const current = stateRef.current
      const result = (which === 'undo' ? undoStep : redoStep)(history.current, current.diagram)
      if (!result) return
      history.current = result.history
      setHistoryVersion((v) => v + 1)
      set({ diagram: result.state, selection: pruneSelection(result.state, current.selection) })
      write(result.state)
    },
    [set, write],
  )

  const preview = useCallback((diagram: Diagram) => set({ ...stateRef.current, diagram }), [set])
  const select = useCallback((selection: Selection) => set({ ...stateRef.current, selection }), [set])
  const current = useCallback(() => stateRef.current, [])
  const undo = useCallback(() => step('undo'), [step])
  const redo = useCallback(() => step('redo'), [step])

  const canUndo = history.current.past.length > 0
  const canRedo = history.current.future.length > 0
  return useMemo(
    () => ({ state, current, apply, preview, commit, select, undo, redo, canUndo, canRedo }),
    [state, current, apply, preview, commit, select, undo, redo, canUndo, canRedo],
  )
}
