// The notebook page list's rules: its width, the names typed in it, and reordering by drag.

import type { NoteSummary } from '../shell/types'

export const LIST_WIDTH = 224
export const COMPACT_LIST_WIDTH = 176
export const MIN_LIST_WIDTH = 128
/** A click opens a page after this long, so that a double click can rename it instead. */
export const OPEN_DELAY_MS = 220

/** The stored width (else the default), kept between 128 px and a quarter of the window. */
export function listWidth(stored: number | null, compact: boolean, windowWidth: number): number {
  const max = Math.max(MIN_LIST_WIDTH, Math.floor(windowWidth / 4))
  return Math.min(max, Math.max(MIN_LIST_WIDTH, stored ?? (compact ? COMPACT_LIST_WIDTH : LIST_WIDTH)))
}

/** A name as typed into a title: "#" and "$" never enter it. */
export const cleanName = (text: string) => text.replace(/[#$]/g, '')

export const pageTitle = (title: string) => (title.trim() ? title : 'Untitled page')

/**
 * The order after dropping `dragged` before or after `target`, or null when the drop does
 * nothing: a page moves only among pages with the same pinned state, and a drop at its own
 * place sends nothing.
 */
export function droppedOrder(pages: readonly NoteSummary[], draggedId: string, targetId: string, after: boolean): string[] | null {
  const dragged = pages.find((p) => p.id === draggedId)
  const target = pages.find((p) => p.id === targetId)
  if (!dragged || !target || dragged.pinned !== target.pinned || draggedId === targetId) return null
  const ids = pages.map((p) => p.id).filter((id) => id !== draggedId)
  const at = ids.indexOf(targetId) + (after ? 1 : 0)
  ids.splice(at, 0, draggedId)
  const same = ids.every((id, i) => id === pages[i].id)
  return same ? null : ids
}
