// Where a link in a page leads: nowhere, another page of the application, or the system's opener.

export type LinkTarget = { kind: 'none' } | { kind: 'internal'; id: string } | { kind: 'external'; url: string }

const INTERNAL = /^duzarer:\/\/(.*)$/i
const HAS_SCHEME = /^[a-z][a-z0-9+.-]*:/i
const EMAIL = /^[^\s@/]+@[^\s@/]+\.[^\s@/]+$/

export function linkTarget(href: string | null | undefined): LinkTarget {
  const text = (href ?? '').trim()
  if (text === '' || text.startsWith('#')) return { kind: 'none' }
  const internal = INTERNAL.exec(text)
  if (internal) {
    let id = internal[1]
    try {
      id = decodeURIComponent(id)
    } catch {
      // A malformed escape is kept as written.
    }
    id = id.replace(/\/+$/, '')
    return id ? { kind: 'internal', id } : { kind: 'none' }
  }
  if (HAS_SCHEME.test(text)) return { kind: 'external', url: text }
  return { kind: 'external', url: EMAIL.test(text) ? `mailto:${text}` : `https://${text}` }
}

export const noteHref = (id: string) => `duzarer://${id}`
