// The backend's event stream (GET /events, server-sent events): it says when note files changed
// outside a command, so that open screens look again. One stream serves every listener; it is
// opened for the first one and closed after the last.

/** Which notes changed; `refresh` means anything may have changed and the lists are empty. */
export interface NotesChange {
  changed: string[]
  removed: string[]
  refresh: boolean
}

export const REFRESH_ALL: NotesChange = Object.freeze({ changed: [], removed: [], refresh: true }) as NotesChange

export type NotesListener = (change: NotesChange) => void

const idList = (value: unknown): string[] | null =>
  Array.isArray(value) && value.every((id) => typeof id === 'string') ? (value as string[]) : null

/**
 * The data of a "notes-changed" event. Data that does not read as the expected record still
 * means that something changed, so it asks for a full refresh rather than being dropped.
 */
export function decodeNotesChanged(data: string): NotesChange {
  let parsed: unknown
  try {
    parsed = JSON.parse(data)
  } catch {
    return REFRESH_ALL
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return REFRESH_ALL
  const record = parsed as Record<string, unknown>
  const changed = idList(record.changed ?? [])
  const removed = idList(record.removed ?? [])
  if (record.refresh === true || changed === null || removed === null) return REFRESH_ALL
  return { changed: [...changed], removed: [...removed], refresh: false }
}

/** Two changes as one: used where a screen waits a moment and handles a burst at once. */
export function mergeChanges(a: NotesChange | null, b: NotesChange): NotesChange {
  if (!a) return b
  if (a.refresh || b.refresh) return REFRESH_ALL
  const union = (x: string[], y: string[]) => [...new Set([...x, ...y])]
  return { changed: union(a.changed, b.changed), removed: union(a.removed, b.removed), refresh: false }
}

/** Whether a change may concern the note `id`: 'removed' wins over 'changed'. */
export function changeFor(change: NotesChange, id: string): 'changed' | 'removed' | null {
  if (change.refresh) return 'changed'
  if (change.removed.includes(id)) return 'removed'
  return change.changed.includes(id) ? 'changed' : null
}

/** What the hub needs of an EventSource. */
export interface EventStream {
  readonly readyState: number
  addEventListener(type: string, listener: (event: MessageEvent<string>) => void): void
  close(): void
}

const CLOSED = 2
const FIRST_RETRY_MS = 2000
const LONGEST_RETRY_MS = 60000

export interface Timers {
  setTimeout(run: () => void, ms: number): unknown
  clearTimeout(handle: unknown): void
}

/**
 * The listeners of the stream. The browser reconnects a dropped stream by itself; a stream it
 * gave up on (the server refused or was gone) is opened again after a growing pause. Events
 * may have been missed while the stream was down, so every reconnection counts as "anything
 * may have changed".
 */
export function createNotesEvents(open: () => EventStream, timers: Timers) {
  const listeners = new Set<NotesListener>()
  let stream: EventStream | null = null
  let retry: unknown = null
  let retryMs = FIRST_RETRY_MS
  let connectedBefore = false

  const emit = (change: NotesChange) => {
    for (const listener of [...listeners]) listener(change)
  }

  const connect = () => {
    retry = null
    const current = open()
    stream = current
    current.addEventListener('open', () => {
      if (stream !== current) return
      retryMs = FIRST_RETRY_MS
      if (connectedBefore) emit(REFRESH_ALL)
      connectedBefore = true
    })
    current.addEventListener('notes-changed', (event) => {
      if (stream === current) emit(decodeNotesChanged(event.data))
    })
    current.addEventListener('error', () => {
      if (stream !== current || current.readyState !== CLOSED) return
      current.close()
      stream = null
      retry = timers.setTimeout(connect, retryMs)
      retryMs = Math.min(retryMs * 2, LONGEST_RETRY_MS)
    })
  }

  const disconnect = () => {
    stream?.close()
    stream = null
    if (retry !== null) timers.clearTimeout(retry)
    retry = null
    connectedBefore = false
    retryMs = FIRST_RETRY_MS
  }

  return {
    /** Calls `listener` with every change until the returned function is called. */
    subscribe(listener: NotesListener): () => void {
      listeners.add(listener)
      if (listeners.size === 1) connect()
      return () => {
        if (!listeners.delete(listener)) return
        if (listeners.size === 0) disconnect()
      }
    },
  }
}

/** The page's stream, on the loopback server that served it (the instance cookie authorises it). */
export const notesEvents = createNotesEvents(
  () => new EventSource('/events') as unknown as EventStream,
  {
    setTimeout: (run, ms) => window.setTimeout(run, ms),
    clearTimeout: (handle) => window.clearTimeout(handle as number),
  },
)
