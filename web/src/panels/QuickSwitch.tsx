// The quick switch: a popover under the header's title that opens any page or notebook by name.

import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react'
import { Highlighted } from '../editor/menus/Highlighted'
import { NotebookIcon } from '../home/icons'
import { backend } from '../shell/backend'
import { displayTitle, formatDateTime } from '../shell/format'
import { getRecentPages } from '../shell/preferences'
import type { NoteSummary } from '../shell/types'
import type { PanelContext } from './context'
import { filterEntries, SECTION_TITLES, switchEntries, switchWidth, type SwitchRow } from './quickSwitch'

/** How many rows go into the page at a time. */
const ROWS_AT_ONCE = 40

export interface QuickSwitchProps {
  context: PanelContext
  /** The header button it opens under. */
  anchor: DOMRect
  onClose: () => void
}

interface RowProps {
  row: SwitchRow
  index: number
  active: boolean
  section: string | null
  onHover: (index: number) => void
  onChoose: (row: SwitchRow) => void
}

/** One entry; the same props render nothing again while typing goes on elsewhere in the list. */
const Row = memo(function Row({ row, index, active, section, onHover, onChoose }: RowProps) {
  return (
    <div className="[contain-intrinsic-size:auto_2rem] [content-visibility:auto]">
      {section && (
        <div className="px-3 pb-0.5 pt-2 text-[11px] font-semibold uppercase tracking-wide text-slate-500 dark:text-slate-400" data-testid="switch-section">
          {section}
        </div>
      )}
      <button
        type="button"
        role="option"
        aria-selected={active}
        data-index={index}
        data-testid="switch-row"
        onMouseEnter={() => onHover(index)}
        onClick={() => onChoose(row)}
        className={`flex w-full items-center gap-2 px-3 py-1.5 text-left text-sm ${active ? 'bg-accent-50 dark:bg-slate-700' : ''}`}
      >
        <span className="flex w-4 shrink-0 justify-center text-slate-400">
          {row.kind === 'notebook' ? <NotebookIcon className="h-4 w-4 text-violet-600 dark:text-violet-400" aria-label="Notebook" /> : '¶'}
        </span>
        <span className="min-w-0 flex-1 truncate">
          <Highlighted text={displayTitle(row.title)} marks={row.title.trim() ? row.marks : []} />
          <span className="ml-2 text-xs text-slate-500 dark:text-slate-400">
            {row.kind === 'notebookPage' ? displayTitle(row.notebookTitle) : row.kind === 'notebook' ? 'Notebook' : row.subject}
          </span>
        </span>
        <span className="shrink-0 text-xs text-slate-400">{row.rank === 0 ? 'current' : formatDateTime(row.updatedAt).split(' · ')[0]}</span>
      </button>
    </div>
  )
})

export default function QuickSwitch({ context, anchor, onClose }: QuickSwitchProps) {
  const [notes, setNotes] = useState<NoteSummary[] | null>(null)
  const [query, setQuery] = useState('')
  const [active, setActive] = useState(0)
  const box = useRef<HTMLDivElement>(null)
  const list = useRef<HTMLDivElement>(null)
  const input = useRef<HTMLInputElement>(null)

  useEffect(() => {
    let alive = true
    backend
      .listNotes()
      .then((all) => alive && setNotes(all))
      .catch((error: unknown) => {
        if (!alive) return
        context.reportError(error)
        setNotes([])
      })
    return () => {
      alive = false
    }
    // Read once per opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [])

  useLayoutEffect(() => input.current?.focus(), [])

  // Ranked once per opening; each key only filters.
  const entries = useMemo(
    () => (notes ? switchEntries(notes, { currentId: context.pageId, notebookId: context.notebookId, recent: getRecentPages() }) : []),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [notes],
  )
  const rows = useMemo(() => filterEntries(entries, query), [entries, query])
  // Rows are put in the page a screenful at a time, so that each key stays quick; scrolling or
  // moving down brings in the next ones.
  const [shown, setShown] = useState(ROWS_AT_ONCE)
  const sentinel = useRef<HTMLDivElement>(null)
  useEffect(() => {
    const end = sentinel.current
    if (!end || typeof IntersectionObserver === 'undefined') return
    const observer = new IntersectionObserver((seen) => seen.some((e) => e.isIntersecting) && setShown((n) => n + ROWS_AT_ONCE), { root: list.current })
    observer.observe(end)
    return () => observer.disconnect()
  }, [rows, shown])

  useEffect(() => {
    // The header button toggles the popover itself.
    const outside = (event: MouseEvent) => {
      const target = event.target as Element | null
      if (!box.current?.contains(target) && !target?.closest?.('[data-quick-switch-button]')) onClose()
    }
    window.addEventListener('mousedown', outside)
    return () => window.removeEventListener('mousedown', outside)
  }, [onClose])

  useEffect(() => {
    list.current?.querySelector(`[data-index="${active}"]`)?.scrollIntoView({ block: 'nearest' })
  }, [active])

  // The same function through the popover's life, so that rows need not render again.
  const latest = useRef({ context, onClose })
  latest.current = { context, onClose }
  const choose = useCallback((row: SwitchRow) => {
    const { context: ctx, onClose: close } = latest.current
    close()
    if (row.id === ctx.pageId) return
    if (row.kind === 'notebook') ctx.openNotebook(row.id)
    else ctx.openPage(row.id, row.kind === 'notebookPage' ? row.folder : null)
  }, [])

  const onKey = (event: KeyboardEvent) => {
    if (event.nativeEvent.isComposing) return
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault()
      if (!rows.length) return
      const next = (active + (event.key === 'ArrowDown' ? 1 : -1) + rows.length) % rows.length
      if (next >= shown) setShown(next + ROWS_AT_ONCE)
      setActive(next)
    } else if (event.key === 'Enter') {
      event.preventDefault()
      if (rows[active]) choose(rows[active])
    } else if (event.key === 'Escape') {
      // Only the popover closes, not the page.
      event.preventDefault()
      event.stopPropagation()
      onClose()
    }
  }

  const left = Math.max(8, anchor.left)
  const width = switchWidth(left, window.innerWidth)
  return (
    <div
      ref={box}
      role="dialog"
      aria-label="Open another page or notebook"
      data-testid="quick-switch"
      onKeyDown={onKey}
      style={{ left: Math.min(left, window.innerWidth - width - 8), top: anchor.bottom + 4, width }}
      className="no-print fixed z-50 flex max-h-[min(28rem,calc(100vh-5rem))] flex-col rounded-xl border border-slate-200 bg-white shadow-2xl dark:border-slate-700 dark:bg-slate-800"
    >
      <input
        ref={input}
        value={query}
        onChange={(event) => {
          setQuery(event.target.value)
          setActive(0)
          setShown(ROWS_AT_ONCE)
        }}
        placeholder="Search pages and notebooks by name"
        aria-label="Search pages and notebooks by name"
        className="m-2 rounded-md border border-slate-300 bg-white px-2.5 py-1.5 text-sm outline-none focus:border-accent-500 focus:ring-2 focus:ring-accent-300 dark:border-slate-600 dark:bg-slate-900"
      />
      <div ref={list} className="min-h-0 flex-1 overflow-y-auto pb-1" role="listbox" aria-label="Pages and notebooks">
        {notes === null ? (
          <p className="px-3 py-2 text-sm text-slate-500 dark:text-slate-400">Loading…</p>
        ) : rows.length === 0 ? (
          <p className="px-3 py-2 text-sm text-slate-500 dark:text-slate-400">No matching pages or notebooks</p>
        ) : (
          rows.slice(0, shown).map((row, i) => (
            <Row
              key={row.id}
              row={row}
              index={i}
              active={i === active}
              section={i === 0 || SECTION_TITLES[rows[i - 1].rank] !== SECTION_TITLES[row.rank] ? SECTION_TITLES[row.rank] : null}
              onHover={setActive}
              onChoose={choose}
            />
          ))
        )}
        {rows.length > shown && <div ref={sentinel} className="h-px" />}
      </div>
    </div>
  )
}
