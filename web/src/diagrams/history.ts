// The editing history of one diagram: up to 150 undo steps; changes of one kind less than
// 800 ms apart (nudging with the arrow keys, typing into one property) count as one step.

export const HISTORY_LIMIT = 150
export const COALESCE_MS = 800

export interface History<T> {
  past: T[]
  future: T[]
  /** The kind and time of the last recorded change, for coalescing. */
  lastKind: string | null
  lastAt: number
}

export function emptyHistory<T>(): History<T> {
  return { past: [], future: [], lastKind: null, lastAt: 0 }
}

/**
 * Records that the state `before` is about to change. A change with the same kind as the last
 * one, less than 800 ms after it, joins that step. Any change clears the redo steps.
 */
export function record<T>(history: History<T>, before: T, kind: string | null, now: number): History<T> {
  const joins = kind !== null && kind === history.lastKind && now - history.lastAt < COALESCE_MS && history.past.length > 0
  const past = joins ? history.past : [...history.past, before].slice(-HISTORY_LIMIT)
  return { past, future: [], lastKind: kind, lastAt: now }
}

export function undo<T>(history: History<T>, current: T): { history: History<T>; state: T } | null {
  if (history.past.length === 0) return null
  const state = history.past[history.past.length - 1]
  return { history: { past: history.past.slice(0, -1), future: [current, ...history.future], lastKind: null, lastAt: 0 }, state }
}

export function redo<T>(history: History<T>, current: T): { history: History<T>; state: T } | null {
  if (history.future.length === 0) return null
  const [state, ...future] = history.future
  return { history: { past: [...history.past, current].slice(-HISTORY_LIMIT), future, lastKind: null, lastAt: 0 }, state }
}
