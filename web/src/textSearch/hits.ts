// The rules of the home screen's text search that are not about the page's text itself.

import type { SearchQuery } from '../shell/searchQuery'
import type { TextHit } from '../shell/types'

/** The home screen searches page text when the toggle is on and the query has free text. */
export const searchesText = (textMode: boolean, query: SearchQuery) => textMode && query.text !== ''

/** With filters, more hits are asked for, since some of them will be left out here. */
export const hitLimit = (query: SearchQuery): number | null => (query.tags.length > 0 || query.subjects.length > 0 ? 500 : null)

/**
 * The hits that pass the query's "$subject" and "#tag" filters, compared as the listing's
 * search compares them: in lower case, each filter contained in the subject or in one of the tags.
 */
export function filterHits(hits: readonly TextHit[], query: SearchQuery): TextHit[] {
  const subjects = query.subjects.map((s) => s.trim().toLowerCase()).filter((s) => s !== '')
  const tags = query.tags.map((t) => t.trim().toLowerCase()).filter((t) => t !== '')
  return hits.filter((hit) => {
    const subject = hit.subject.toLowerCase()
    const hitTags = hit.tags.map((t) => t.toLowerCase())
    return subjects.every((s) => subject.includes(s)) && tags.every((t) => hitTags.some((tag) => tag.includes(t)))
  })
}

/** Where the active row goes for a key, or null when the key does not move it. */
export function moveActive(key: string, active: number, count: number): number | null {
  if (count === 0) return null
  switch (key) {
    case 'ArrowDown':
      return Math.min(active + 1, count - 1)
    case 'ArrowUp':
      return Math.max(active - 1, 0)
    case 'PageDown':
      return Math.min(active + 5, count - 1)
    case 'PageUp':
      return Math.max(active - 5, 0)
    default:
      return null
  }
}
