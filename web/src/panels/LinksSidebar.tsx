// The links sidebar beside the page: the notes this page links to, the pages that link to it,
// and its small local graph. Read again after saves and whenever the window regains focus.

import { useEffect, useRef, useState } from 'react'
import { noteHref } from '../editor/plugins/links'
import { CompactLocalGraph } from '../graph/entry'
import { NotebookIcon, PageIcon } from '../home/icons'
import { backend } from '../shell/backend'
import { displayTitle } from '../shell/format'
import { getLinksPanelWidth, setLinksPanelWidth } from '../shell/preferences'
import type { NoteSummary } from '../shell/types'
import type { PanelContext } from './context'
import { noteLinks } from './links'
import { PanelEdge, usePanelWidth, useWindowWidth } from './PanelEdge'

const LINKS_WIDTH = 192
/** Titles of new links are read this long after the set of links stops changing. */
const TITLES_DELAY_MS = 400

/** The stored width (else 192 px), between min(140 px, a fifth of the window) and a fifth of it. */
export function linksWidth(stored: number | null, windowWidth: number): number {
  const max = Math.floor(windowWidth / 5)
  const min = Math.min(140, max)
  return Math.min(max, Math.max(min, stored ?? LINKS_WIDTH))
}

/** Raised each time the window regains the focus (another program may have changed the notes). */
function useWindowFocusCount(): number {
  const [count, setCount] = useState(0)
  useEffect(() => {
    const onFocus = () => setCount((n) => n + 1)
    window.addEventListener('focus', onFocus)
    return () => window.removeEventListener('focus', onFocus)
  }, [])
  return count
}

/** The ids the page links to, read again from the page's text as it changes. */
function useLinkedIds(context: PanelContext): string[] {
  const { editor, pageId, body } = context
  const [ids, setIds] = useState<string[]>(() => noteLinks(body(), pageId))
  useEffect(() => {
    const read = () => {
      const next = noteLinks(body(), pageId)
      setIds((prev) => (prev.length === next.length && prev.every((id, i) => id === next[i]) ? prev : next))
    }
    read()
    editor.on('update', read)
    return () => {
      editor.off('update', read)
    }
  }, [editor, pageId, body])
  return ids
}

export default function LinksSidebar({ context }: { context: PanelContext }) {
  const { pageId, refreshKey } = context
  const windowWidth = useWindowWidth()
  const focusCount = useWindowFocusCount()
  const { width, edge } = usePanelWidth(getLinksPanelWidth, setLinksPanelWidth, (stored) => linksWidth(stored, windowWidth))

  const linked = useLinkedIds(context)
  const [notes, setNotes] = useState<Map<string, NoteSummary> | null>(null)
  const [backlinks, setBacklinks] = useState<NoteSummary[] | null>(null)
  const firstRead = useRef(true)

  // Titles: at once the first time, then 400 ms after each change of the set of links.
  const linkSet = linked.join('\n')
  useEffect(() => {
    let alive = true
    const read = () =>
      backend
        .listNotes()
        .then((all) => alive && setNotes(new Map(all.map((n) => [n.id, n]))))
        .catch(() => undefined)
    if (firstRead.current) {
      firstRead.current = false
      void read()
      return () => void (alive = false)
    }
    const timer = window.setTimeout(() => void read(), TITLES_DELAY_MS)
    return () => {
      alive = false
      window.clearTimeout(timer)
    }
  }, [linkSet, refreshKey, focusCount])

  useEffect(() => {
    if (!pageId) {
      setBacklinks(null)
      return
    }
    let alive = true
    backend
      .findBacklinks(pageId)
      .then((list) => alive && setBacklinks(list))
      .catch(() => alive && setBacklinks([]))
    return () => {
      alive = false
    }
  }, [pageId, refreshKey, focusCount])

  // The graph counts refreshes: one more after each later save, panel change or return to the window.
  const [graphTick, setGraphTick] = useState(0)
  const graphMounted = useRef(false)
  useEffect(() => {
    if (graphMounted.current) setGraphTick((n) => n + 1)
    graphMounted.current = true
  }, [refreshKey, focusCount])

  const row = (id: string, note: NoteSummary | undefined) => (
    <li key={id}>
      <button
        type="button"
        onClick={() => context.openLink(noteHref(id))}
        title={note ? displayTitle(note.title) : 'This page or notebook no longer exists'}
        className="flex w-full items-center gap-1.5 rounded-md px-1.5 py-1 text-left text-sm hover:bg-slate-200/60 dark:hover:bg-slate-800"
        data-testid="link-row"
      >
        {note?.kind === 'folder' ? <NotebookIcon className="h-3.5 w-3.5 shrink-0 text-violet-600 dark:text-violet-400" /> : <PageIcon className="h-3.5 w-3.5 shrink-0 text-slate-400" />}
        <span className={`truncate ${note ? '' : 'italic text-slate-400'}`}>{note ? displayTitle(note.title) : 'Missing page'}</span>
      </button>
    </li>
  )

  const heading = 'mb-1 mt-3 px-1.5 text-[11px] font-semibold uppercase tracking-wide text-slate-500 dark:text-slate-400'
  const empty = 'px-1.5 text-xs leading-relaxed text-slate-500 dark:text-slate-400'
  return (
    <aside className="no-print relative flex shrink-0 flex-col overflow-y-auto border-l border-slate-200 bg-slate-50/60 px-1.5 pb-3 dark:border-slate-800 dark:bg-slate-900/40" style={{ width }} data-testid="links-sidebar">
      <PanelEdge
        side="left"
        width={width}
        clamp={(w) => linksWidth(Math.round(w), windowWidth)}
        {...edge}
        title="Drag to resize (up to 20% of the window) · double-click to reset"
      />
      <h2 className={heading}>On this page</h2>
      {linked.length === 0 ? (
        <p className={empty}>No links yet. Type [[ or use the page-link button in the toolbar.</p>
      ) : (
        <ul data-testid="links-out">{linked.map((id) => row(id, notes?.get(id)))}</ul>
      )}
      <h2 className={heading}>Linked from</h2>
      {!pageId ? (
        <p className={empty}>Save the page to see what links to it.</p>
      ) : backlinks === null ? null : backlinks.length === 0 ? (
        <p className={empty}>No page links here.</p>
      ) : (
        <ul data-testid="links-in">{backlinks.map((note) => row(note.id, note))}</ul>
      )}
      <h2 className={heading}>Graph</h2>
      <CompactLocalGraph
        pageId={pageId}
        pageTitle={context.title}
        refreshKey={graphTick}
        height={200}
        onOpen={(note) => context.openLink(noteHref(note.id))}
      />
    </aside>
  )
}
