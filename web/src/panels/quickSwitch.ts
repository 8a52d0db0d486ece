// The quick switch's list: every page and notebook ranked against the open page, filtered by
// name as the page-link menu matches, in sections.

import { matchTarget, type TargetKind } from '../editor/menus/pageLinkTargets'
import type { NoteSummary } from '../shell/types'

export const SWITCH_LIMIT = 300

export const SECTION_TITLES = ['Recently opened', 'Recently opened', 'In this notebook', 'Pages', 'Notebooks', 'Notebook pages'] as const

export interface SwitchEntry {
  id: string
  title: string
  kind: TargetKind
  /** The notebook of a notebook page; empty otherwise. */
  folder: string
  notebookTitle: string
  subject: string
  updatedAt: string
  /** 0 the open page, 1 recently opened, 2 in the open notebook, 3 a page, 4 a notebook, 5 a page of another notebook. */
  rank: number
}

export interface SwitchRow extends SwitchEntry {
  /** Indexes of the title's characters shown in bold. */
  marks: number[]
}

export interface SwitchContext {
  currentId: string | null
  /** The open notebook: its pages come first after the recent ones, and it is not listed itself. */
  notebookId: string | null
  recent: readonly string[]
}

/** Every entry, ranked and in list order; done once per opening, so that typing only filters. */
export function switchEntries(notes: readonly NoteSummary[], context: SwitchContext): SwitchEntry[] {
  const notebooks = new Map(notes.filter((n) => n.kind === 'folder').map((n) => [n.id, n.title]))
  const recentOrder = new Map(context.recent.map((id, i) => [id, i]))
  const entries: SwitchEntry[] = []
  for (const n of notes) {
    if (n.id === context.notebookId) continue
    const kind: TargetKind = n.kind === 'folder' ? 'notebook' : n.folder && notebooks.has(n.folder) ? 'notebookPage' : 'page'
    let rank: number
    if (n.id === context.currentId) rank = 0
    else if (recentOrder.has(n.id)) rank = 1
    else if (kind === 'notebookPage' && n.folder === context.notebookId) rank = 2
    else rank = kind === 'page' ? 3 : kind === 'notebook' ? 4 : 5
    entries.push({
      id: n.id,
      title: n.title,
      kind,
      folder: kind === 'notebookPage' ? n.folder : '',
      notebookTitle: kind === 'notebookPage' ? (notebooks.get(n.folder) ?? '') : '',
      subject: n.subject,
      updatedAt: n.updatedAt,
      rank,
    })
  }
  entries.sort((a, b) => {
    if (a.rank !== b.rank) return a.rank - b.rank
    if (a.rank === 1) return recentOrder.get(a.id)! - recentOrder.get(b.id)!
    return a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0
  })
  return entries
}

/** The entries matching `query`, in order, at most 300. */
export function filterEntries(entries: readonly SwitchEntry[], query: string): SwitchRow[] {
  const rows: SwitchRow[] = []
  for (const entry of entries) {
    const marks = matchTarget(entry, query)
    if (!marks) continue
    rows.push({ ...entry, marks })
    if (rows.length === SWITCH_LIMIT) break
  }
  return rows
}

/** The popover's width: 576 px, narrowed to end 8 px inside the window, but at least 240 px. */
export function switchWidth(left: number, windowWidth: number): number {
  return Math.max(240, Math.min(576, windowWidth - 8 - left))
}
