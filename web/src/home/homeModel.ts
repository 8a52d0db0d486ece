// What the home screen shows, derived from the backend's answers: notebooks and their page
// counts, the visible cards, the subject and tag groups, and the cards of the open group.

import type { HomeView } from '../shell/prefs'
import type { NoteSummary } from '../shell/types'

export const isNotebook = (note: NoteSummary) => note.kind === 'folder'

export interface Group {
  /** Empty for the "No subject" / "No tags" group. */
  name: string
  count: number
}

export interface HomeDerived {
  notebooks: Map<string, NoteSummary>
  pageCounts: Map<string, number>
  view: HomeView
  visible: NoteSummary[]
  subjectGroups: Group[]
  tagGroups: Group[]
  shown: NoteSummary[]
}

export interface HomeInputs {
  notes: NoteSummary[]
  results: NoteSummary[]
  searching: boolean
  notebooksMode: boolean
  view: HomeView
  /** null: no group open; "" is the empty group. */
  subject: string | null
  tag: string | null
}

export function notebooksById(notes: readonly NoteSummary[]): Map<string, NoteSummary> {
  const map = new Map<string, NoteSummary>()
  for (const note of notes) if (isNotebook(note)) map.set(note.id, note)
  return map
}

/** Pages of each notebook: non-notebook notes whose folder is its id. */
export function countPages(notes: readonly NoteSummary[]): Map<string, number> {
  const counts = new Map<string, number>()
  for (const note of notes) {
    if (isNotebook(note) || !note.folder) continue
    counts.set(note.folder, (counts.get(note.folder) ?? 0) + 1)
  }
  return counts
}

/** A notebook weighs its page count, a page weighs 1. */
export function weightOf(note: NoteSummary, pageCounts: ReadonlyMap<string, number>): number {
  return isNotebook(note) ? (pageCounts.get(note.id) ?? 0) : 1
}

/** There is no tags view of notebooks. */
export function effectiveView(view: HomeView, notebooksMode: boolean): HomeView {
  return notebooksMode && view === 'tags' ? 'notes' : view
}

export function visibleCards(
  results: readonly NoteSummary[],
  notebooks: ReadonlyMap<string, NoteSummary>,
  notebooksMode: boolean,
  searching: boolean,
): NoteSummary[] {
  if (notebooksMode) {
    // A result inside a notebook stands for its notebook; each notebook once, first appearance first.
    const seen = new Set<string>()
    const out: NoteSummary[] = []
    for (const note of results) {
      const notebook = isNotebook(note) ? note : notebooks.get(note.folder)
      if (!notebook || seen.has(notebook.id)) continue
      seen.add(notebook.id)
      out.push(notebook)
    }
    return out
  }
  if (searching) return [...results]
  return results.filter((note) => isNotebook(note) || !notebooks.has(note.folder))
}

function byNameEmptyLast(a: Group, b: Group): number {
  if (!a.name !== !b.name) return a.name ? -1 : 1
  return a.name.localeCompare(b.name)
}

export function subjectGroups(visible: readonly NoteSummary[], pageCounts: ReadonlyMap<string, number>): Group[] {
  const sums = new Map<string, number>()
  for (const note of visible) {
    const name = note.subject.trim()
    sums.set(name, (sums.get(name) ?? 0) + weightOf(note, pageCounts))
  }
  return [...sums].map(([name, count]) => ({ name, count })).sort(byNameEmptyLast)
}

export function tagGroups(visible: readonly NoteSummary[], pageCounts: ReadonlyMap<string, number>): Group[] {
  const sums = new Map<string, number>()
  const add = (name: string, amount: number) => sums.set(name, (sums.get(name) ?? 0) + amount)
  for (const note of visible) {
    if (note.tags.length === 0) add('', weightOf(note, pageCounts))
    for (const tag of new Set(note.tags)) add(tag, 1)
  }
  return [...sums].map(([name, count]) => ({ name, count })).sort(byNameEmptyLast)
}

export function shownCards(
  visible: readonly NoteSummary[],
  view: HomeView,
  subject: string | null,
  tag: string | null,
): NoteSummary[] {
  if (view === 'subjects' && subject !== null) return visible.filter((note) => note.subject.trim() === subject)
  if (view === 'tags' && tag !== null) {
    return visible.filter((note) => (tag === '' ? note.tags.length === 0 : note.tags.includes(tag)))
  }
  return [...visible]
}

/** What depends on the full listing alone, which stays the same while the user types. */
export interface ListingFacts {
  notebooks: Map<string, NoteSummary>
  pageCounts: Map<string, number>
}

export function deriveListing(notes: readonly NoteSummary[]): ListingFacts {
  return { notebooks: notebooksById(notes), pageCounts: countPages(notes) }
}

export function deriveHome(input: HomeInputs, listing: ListingFacts = deriveListing(input.notes)): HomeDerived {
  const { notebooks, pageCounts } = listing
  const view = effectiveView(input.view, input.notebooksMode)
  const visible = visibleCards(input.results, notebooks, input.notebooksMode, input.searching)
  return {
    notebooks,
    pageCounts,
    view,
    visible,
    subjectGroups: view === 'subjects' ? subjectGroups(visible, pageCounts) : [],
    tagGroups: view === 'tags' ? tagGroups(visible, pageCounts) : [],
    shown: shownCards(visible, view, input.subject, input.tag),
  }
}

/** notes → subjects → tags → notes; in notebooks mode subjects ↔ notes. */
export function nextView(view: HomeView, notebooksMode: boolean): HomeView {
  const current = effectiveView(view, notebooksMode)
  if (notebooksMode) return current === 'subjects' ? 'notes' : 'subjects'
  return current === 'notes' ? 'subjects' : current === 'subjects' ? 'tags' : 'notes'
}

/** The view button's tooltip names the next step. */
export function viewButtonLabel(view: HomeView, notebooksMode: boolean): string {
  const next = nextView(view, notebooksMode)
  if (notebooksMode) return next === 'subjects' ? 'Browse notebooks by subject' : 'Show all notebooks'
  if (next === 'subjects') return 'Browse pages by subject (folders)'
  if (next === 'tags') return 'Browse pages by tag'
  return 'Show all pages in one grid'
}

export const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? '' : 's'}`

/** A tag as a chip shows it: without leading "#" or "$". */
export const tagLabel = (tag: string) => tag.replace(/^[#$]+/, '')

export function groupTooltip(kind: 'subject' | 'tag', group: Group): string {
  const pages = plural(group.count, 'page')
  if (kind === 'subject') return `Open the ${pages} in ${group.name ? `"${group.name}"` : '"No subject"'}`
  return `Open the ${pages} tagged ${group.name ? `"${group.name}"` : '"No tags"'}`
}

// ---- Deleting ----

export interface ConfirmText {
  title: string
  message: string
}

const RESTORE_ONE = 'You can restore it from the Recycle Bin (Settings → Storage).'
const RESTORE_MANY = 'You can restore them from the Recycle Bin (Settings → Storage).'

export function deleteOneText(note: NoteSummary, pageCounts: ReadonlyMap<string, number>): ConfirmText {
  const title = note.title.trim() ? note.title : 'Untitled'
  const pages = isNotebook(note) ? (pageCounts.get(note.id) ?? 0) : 0
  return {
    title: isNotebook(note) ? `Delete notebook "${title}"?` : `Delete "${title}"?`,
    message: pages > 0 ? `Its ${plural(pages, 'page')} will be deleted too. ${RESTORE_ONE}` : RESTORE_ONE,
  }
}

export function deleteManyText(notes: readonly NoteSummary[], pageCounts: ReadonlyMap<string, number>): ConfirmText {
  let pages = 0
  for (const note of notes) if (isNotebook(note)) pages += pageCounts.get(note.id) ?? 0
  return {
    title: `Delete ${notes.length} items?`,
    message: pages > 0 ? `The ${plural(pages, 'page')} inside the selected notebooks will be deleted too. ${RESTORE_MANY}` : RESTORE_MANY,
  }
}

/** Favourite everything unless all are favourites already, then unfavourite all. */
export function favoriteChanges(notes: readonly NoteSummary[]): { id: string; favorite: boolean }[] {
  const allFavorite = notes.every((note) => note.favorite)
  return notes.filter((note) => note.favorite === allFavorite).map((note) => ({ id: note.id, favorite: !allFavorite }))
}

// ---- Export notices ----

export interface ExportOutcome {
  saved: string[]
  failures: { title: string; error: string }[]
}

export function exportNotice(outcome: ExportOutcome, label: string): string {
  const { saved, failures } = outcome
  if (saved.length === 0 && failures.length === 0) return 'Nothing to export — the notebook has no pages.'
  if (saved.length === 0) return `Export failed: ${failures[0].error}`
  const what = saved.length === 1 ? saved[0] : `${saved.length} ${label} files to Downloads`
  const failed = failures.length
    ? ` — ${failures.length} failed (${failures[0].title}: ${failures[0].error})`
    : ''
  return `Saved ${what}${failed}`
}

/** "3/12": the page being exported (done + 1, never above the total). */
export function exportCounter(done: number, total: number): string {
  return `${Math.min(done + 1, total)}/${total}`
}

/** Keeps a menu inside the window: 200 px from the right and 140 px from the bottom edge. */
export function menuPosition(x: number, y: number, width: number, height: number): { x: number; y: number } {
  return { x: Math.max(0, Math.min(x, width - 200)), y: Math.max(0, Math.min(y, height - 140)) }
}
