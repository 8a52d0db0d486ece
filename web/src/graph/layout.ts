// Where the nodes were: positions kept in memory per layout key ("global", or "local:" and the
// page id) until the application closes, and the global graph's positions in the backend's
// graph layout, read once per start and written 800 ms after the layout last came to rest.
// Both commands may fail quietly: the layout is then simply computed afresh.

import { backend } from '../shell/backend'
import { PrefKey } from '../shell/prefs'
import { prefs } from '../shell/preferences'
import type { Point } from './simulation'

export const GLOBAL_LAYOUT = 'global'
export const localLayoutKey = (pageId: string) => `local:${pageId}`

const WRITE_DELAY_MS = 800
/** Larger graphs are laid out but not written. */
const MAX_SAVED_NODES = 20000

const memory = new Map<string, Map<string, Point>>()
let globalRead: Promise<void> | null = null
let writeTimer: ReturnType<typeof setTimeout> | undefined

/** The saved layout text as positions: an object from id to [x, y]; anything else is skipped. */
export function parseLayout(text: string): Map<string, Point> {
  const positions = new Map<string, Point>()
  let parsed: unknown
  try {
    parsed = JSON.parse(text)
  } catch {
    return positions
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return positions
  for (const [id, value] of Object.entries(parsed)) {
    if (Array.isArray(value) && value.length === 2 && value.every((n) => typeof n === 'number' && Number.isFinite(n))) {
      positions.set(id, [value[0], value[1]])
    }
  }
  return positions
}

/** Positions as the layout file keeps them: whole numbers. */
export function layoutText(positions: ReadonlyMap<string, Point>): string {
  const out: Record<string, Point> = {}
  for (const [id, [x, y]] of positions) out[id] = [Math.round(x), Math.round(y)]
  return JSON.stringify(out)
}

/**
 * The first time the global graph opens after the application starts: the old local-storage
 * copy of the layout is dropped, and the backend's layout becomes the cached global positions.
 */
export function readGlobalLayout(): Promise<void> {
  if (!globalRead) {
    prefs.remove(PrefKey.graphLayout)
    globalRead = backend
      .loadGraphLayout()
      .then((text) => {
        const positions = text ? parseLayout(text) : new Map<string, Point>()
        if (positions.size > 0 && !memory.has(GLOBAL_LAYOUT)) memory.set(GLOBAL_LAYOUT, positions)
      })
      .catch(() => undefined)
  }
  return globalRead
}

export function cachedPositions(key: string): ReadonlyMap<string, Point> | undefined {
  return memory.get(key)
}

/** Keeps the positions for the key; the global ones are also written, after a pause. */
export function storePositions(key: string, positions: Map<string, Point>): void {
  memory.set(key, positions)
  if (key === GLOBAL_LAYOUT && positions.size <= MAX_SAVED_NODES) scheduleWrite(layoutText(positions))
}

/** "Re-arrange": the positions for the key are forgotten (the global layout is written empty). */
export function forgetPositions(key: string): void {
  memory.delete(key)
  if (key === GLOBAL_LAYOUT) scheduleWrite('{}')
}

/** One pending write; a later change replaces what it will send. */
function scheduleWrite(json: string): void {
  clearTimeout(writeTimer)
  writeTimer = setTimeout(() => {
    writeTimer = undefined
    backend.saveGraphLayout(json).catch(() => undefined)
  }, WRITE_DELAY_MS)
}
