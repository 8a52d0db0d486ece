// The targets of the page-link menu ("[["): matching, highlighting and order.

import type { NoteSummary } from '../../shell/types'

export type TargetKind = 'page' | 'notebook' | 'notebookPage'

export interface LinkTargetRow {
  id: string
  title: string
  kind: TargetKind
  updatedAt: string
  /** The notebook's title, for a page inside a notebook. */
  notebookTitle: string
}

export interface MatchedTarget extends LinkTargetRow {
  /** Indexes of the title's characters to show in bold. */
  marks: number[]
}

export const MAX_ROWS = 60
export const MAX_QUERY = 48

export function linkTargets(notes: readonly NoteSummary[], currentId: string | null): LinkTargetRow[] {
  const notebooks = new Map(notes.filter((n) => n.kind === 'folder').map((n) => [n.id, n.title]))
  return notes
    .filter((n) => n.id !== currentId)
    .map((n) => {
      const kind: TargetKind = n.kind === 'folder' ? 'notebook' : n.folder && notebooks.has(n.folder) ? 'notebookPage' : 'page'
      return {
        id: n.id,
        title: n.title,
        kind,
        updatedAt: n.updatedAt,
        notebookTitle: kind === 'notebookPage' ? (notebooks.get(n.folder) ?? '') : '',
      }
    })
}

/** Indexes in `text` where the query's non-space characters occur in order, or null. */
function inOrder(text: string, query: string): number[] | null {
  const chars = [...query.toLowerCase()].filter((c) => c.trim() !== '')
  const lower = text.toLowerCase()
  const marks: number[] = []
  let from = 0
  for (const c of chars) {
    const at = lower.indexOf(c, from)
    if (at < 0) return null
    marks.push(at)
    from = at + c.length
  }
  return marks
}

/** The bold positions in the title when the target matches the query, else null. */
export function matchTarget(row: LinkTargetRow, query: string): number[] | null {
  if (query === '') return []
  const title = row.title.toLowerCase()
  const at = title.indexOf(query.toLowerCase())
  if (at >= 0) return Array.from({ length: query.length }, (_, i) => at + i)
  const ordered = inOrder(row.title, query)
  if (ordered) return ordered
  if (row.kind === 'notebookPage') {
    // "notebook page" typed as one run: the page title's share of the match is shown.
    const combined = `${row.notebookTitle} ${row.title}`
    const marks = inOrder(combined, query)
    if (marks) return marks.map((i) => i - row.notebookTitle.length - 1).filter((i) => i >= 0)
  }
  return null
}

const KIND_ORDER: Record<TargetKind, number> = { page: 1, notebook: 2, notebookPage: 3 }

export function matchTargets(rows: readonly LinkTargetRow[], query: string, recent: readonly string[]): MatchedTarget[] {
  const recentRank = new Map(recent.map((id, i) => [id, i]))
  const matched: MatchedTarget[] = []
  for (const row of rows) {
    const marks = matchTarget(row, query)
    if (marks) matched.push({ ...row, marks })
  }
  matched.sort((a, b) => {
    const ra = recentRank.get(a.id)
    const rb = recentRank.get(b.id)
    if (ra !== undefined || rb !== undefined) {
      if (ra === undefined) return 1
      if (rb === undefined) return -1
      if (ra !== rb) return ra - rb
    }
    const kinds = KIND_ORDER[a.kind] - KIND_ORDER[b.kind]
    if (kinds) return kinds
    return a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0
  })
  return matched.slice(0, MAX_ROWS)
}
