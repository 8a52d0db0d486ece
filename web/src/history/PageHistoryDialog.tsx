// "Page history": the page's recorded versions by day, each shown as a word-level comparison
// with the current text or as it was, and "Restore this version".

import { useEffect, useMemo, useRef, useState } from 'react'
import { backend } from '../shell/backend'
import { confirmDialog } from '../shell/dialogs'
import { displayTitle, errorText, formatBytes, formatDateTime } from '../shell/format'
import { CloseButton, ModalFrame } from '../shell/Modal'
import type { Note, PageVersion } from '../shell/types'
import { changeSummary, groupByDay, neighbour, readableText, timeOfDay } from './historyModel'
import { changeCounts, wordDiff, type DiffPart } from './wordDiff'

export interface PageHistoryDialogProps {
  noteId: string
  /** The page as the editor holds it now. */
  current: { title: string; body: string }
  /** The restored page, as saved. */
  onRestored: (note: Note) => void
  onClose: () => void
}

type View = 'changes' | 'preview'

const PART_CLASS: Record<DiffPart['kind'], string> = {
  same: '',
  added: 'rounded-sm bg-emerald-100 text-emerald-900 dark:bg-emerald-900/50 dark:text-emerald-100',
  removed: 'rounded-sm bg-red-100 text-red-800 line-through decoration-red-500/80 dark:bg-red-900/40 dark:text-red-200 dark:decoration-red-300/80',
}

function Comparison({ parts }: { parts: DiffPart[] }) {
  return (
    <>
      {parts.map((part, i) =>
        part.kind === 'same' ? (
          <span key={i}>{part.text}</span>
        ) : part.kind === 'added' ? (
          <ins key={i} className={`no-underline ${PART_CLASS.added}`} data-diff="added">
            {part.text}
          </ins>
        ) : (
          // A word replaced by another: a hair of space between the two.
          <del key={i} className={`${PART_CLASS.removed} ${parts[i + 1]?.kind === 'added' ? 'mr-0.5' : ''}`} data-diff="removed">
            {part.text}
          </del>
        ),
      )}
    </>
  )
}

function VersionList({
  versions,
  selected,
  onSelect,
}: {
  versions: PageVersion[]
  selected: string | null
  onSelect: (version: string) => void
}) {
  const groups = useMemo(() => groupByDay(versions, new Date()), [versions])
  const listRef = useRef<HTMLDivElement>(null)
  useEffect(() => {
    listRef.current?.querySelector('[aria-selected="true"]')?.scrollIntoView({ block: 'nearest' })
  }, [selected])
  return (
    <div
      ref={listRef}
      role="listbox"
      aria-label="Versions"
      tabIndex={0}
      data-testid="history-versions"
      onKeyDown={(event) => {
        if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return
        event.preventDefault()
        const next = neighbour(versions, selected, event.key === 'ArrowDown' ? 1 : -1)
        if (next) onSelect(next)
      }}
      className="w-72 shrink-0 overflow-y-auto border-r border-slate-200 bg-slate-50 py-2 outline-none focus-visible:ring-2 focus-visible:ring-inset focus-visible:ring-accent-400 dark:border-slate-700 dark:bg-slate-950/40"
    >
      {groups.map((group) => (
        <div key={group.heading} role="group" aria-label={group.heading}>
          <div className="px-4 pb-1 pt-2 text-xs font-semibold uppercase tracking-wide text-slate-500 dark:text-slate-400">{group.heading}</div>
          {group.versions.map((version) => {
            const active = version.version === selected
            return (
              <div
                key={version.version}
                role="option"
                aria-selected={active}
                title={formatDateTime(version.at)}
                onClick={() => onSelect(version.version)}
                className={`mx-2 cursor-pointer rounded-md px-2 py-1.5 ${
                  active ? 'bg-accent-100 text-accent-900 dark:bg-slate-800 dark:text-accent-200' : 'hover:bg-slate-100 dark:hover:bg-slate-800/60'
                }`}
              >
                <div className="flex items-baseline gap-2">
                  <span className="text-sm font-medium tabular-nums">{timeOfDay(version.at)}</span>
                  <span className="ml-auto text-xs tabular-nums text-slate-400 dark:text-slate-500">{formatBytes(version.size)}</span>
                </div>
                <div className="truncate text-xs text-slate-600 dark:text-slate-400">{version.summary}</div>
              </div>
            )
          })}
        </div>
      ))}
    </div>
  )
}

export default function PageHistoryDialog({ noteId, current, onRestored, onClose }: PageHistoryDialogProps) {
  const [versions, setVersions] = useState<PageVersion[] | null>(null)
  const [selected, setSelected] = useState<string | null>(null)
  const [notes, setNotes] = useState<Map<string, Note>>(new Map())
  const [view, setView] = useState<View>('changes')
  const [error, setError] = useState('')
  const [restoring, setRestoring] = useState(false)
  const alive = useRef(true)

  useEffect(() => {
    alive.current = true
    backend
      .listPageHistory(noteId)
      .then((list) => {
        if (!alive.current) return
        setVersions(list)
        setSelected(list[0]?.version ?? null)
      })
      .catch((e: unknown) => alive.current && setError(errorText(e)))
    return () => {
      alive.current = false
    }
  }, [noteId])

  const note = selected ? notes.get(selected) : undefined
  useEffect(() => {
    if (!selected || notes.has(selected)) return
    backend
      .getPageVersion(noteId, selected)
      .then((found) => alive.current && setNotes((map) => new Map(map).set(selected, found)))
      .catch((e: unknown) => alive.current && setError(errorText(e)))
  }, [noteId, selected, notes])

  const currentText = useMemo(() => readableText(current.body), [current.body])
  const versionText = useMemo(() => (note ? readableText(note.body) : ''), [note])
  const parts = useMemo(() => (note ? wordDiff(versionText, currentText) : []), [note, versionText, currentText])
  const counts = useMemo(() => changeCounts(parts), [parts])
  const titleChanged = !!note && note.title !== current.title
  const unchanged = !!note && !titleChanged && note.body.trim() === current.body.trim()
  const summary = !note
    ? ' '
    : !unchanged && !titleChanged && counts.added === 0 && counts.removed === 0
      ? 'Only the formatting differs'
      : changeSummary(counts.added, counts.removed, titleChanged)
  const version = versions?.find((v) => v.version === selected)

  const restore = async () => {
    if (!note || !version) return
    const ok = await confirmDialog({
      title: 'Restore this version?',
      message: `The page gets its text of ${formatDateTime(version.at)}. What it says now stays in its history, so you can come back to it.`,
      confirmLabel: 'Restore',
    })
    if (!ok || !alive.current) return
    setRestoring(true)
    setError('')
    try {
      const saved = await backend.restorePageVersion(noteId, version.version)
      if (!alive.current) return
      onRestored(saved)
      onClose()
    } catch (e) {
      if (alive.current) setError(errorText(e))
    } finally {
      if (alive.current) setRestoring(false)
    }
  }

  const tab = (id: View, label: string) => (
    <button
      type="button"
      role="tab"
      aria-selected={view === id}
      onClick={() => setView(id)}
      className={`rounded-md px-2.5 py-1 ${view === id ? 'bg-accent-600 text-white' : 'text-slate-600 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-slate-800'}`}
    >
      {label}
    </button>
  )

  let body
  if (versions === null) body = <p className="text-sm text-slate-500 dark:text-slate-400">{error || 'Loading the history…'}</p>
  else if (versions.length === 0)
    body = (
      <p className="text-sm text-slate-500 dark:text-slate-400" data-testid="history-empty">
        No earlier versions yet. A version is recorded a minute after you stop typing, and when Duzarer closes.
      </p>
    )
  else if (!note) body = <p className="text-sm text-slate-500 dark:text-slate-400">{error || 'Loading…'}</p>
  else if (view === 'preview')
    body = (
      <div data-testid="history-preview">
        <h3 className="mb-3 text-lg font-semibold">{displayTitle(note.title)}</h3>
        <div className="whitespace-pre-wrap break-words text-sm leading-relaxed">{versionText || 'This page was empty.'}</div>
      </div>
    )
  else
    body = (
      <div data-testid="history-diff">
        {titleChanged && (
          <p className="mb-3 text-sm">
            <span className="text-slate-500 dark:text-slate-400">Title: </span>
            <del className={PART_CLASS.removed}>{displayTitle(note.title)}</del> <ins className={`no-underline ${PART_CLASS.added}`}>{displayTitle(current.title)}</ins>
          </p>
        )}
        <div className="whitespace-pre-wrap break-words text-sm leading-relaxed">
          {parts.length ? <Comparison parts={parts} /> : <span className="text-slate-500">Both texts are empty.</span>}
        </div>
      </div>
    )

  return (
    <ModalFrame label="Page history" testId="page-history" onCancel={onClose} className="flex h-[36rem] w-full max-w-5xl flex-col overflow-hidden">
      <div className="flex items-center gap-3 border-b border-slate-200 px-5 py-3 dark:border-slate-700">
        <div className="min-w-0">
          <div className="text-base font-semibold">Page history</div>
          <div className="truncate text-xs text-slate-500 dark:text-slate-400">{displayTitle(current.title)}</div>
        </div>
        <div className="ml-auto">
          <CloseButton label="Close page history" onClick={onClose} disabled={restoring} />
        </div>
      </div>
      <div className="flex min-h-0 flex-1">
        {versions && versions.length > 0 && <VersionList versions={versions} selected={selected} onSelect={setSelected} />}
        <div className="flex min-w-0 flex-1 flex-col">
          {version && (
            <div className="flex flex-wrap items-center gap-3 border-b border-slate-100 px-5 py-2 dark:border-slate-800">
              <div className="min-w-0">
                <div className="text-sm font-medium">{formatDateTime(version.at)}</div>
                <div className="text-xs text-slate-500 dark:text-slate-400" data-testid="history-change-summary">
                  {summary}
                </div>
              </div>
              <div role="tablist" aria-label="Show" className="ml-auto flex rounded-lg border border-slate-300 p-0.5 text-xs dark:border-slate-600">
                {tab('changes', 'Changes')}
                {tab('preview', 'This version')}
              </div>
            </div>
          )}
          <div className="min-h-0 flex-1 overflow-y-auto px-5 py-4">{body}</div>
        </div>
      </div>
      <div className="flex items-center gap-3 border-t border-slate-200 bg-slate-50 px-5 py-3 dark:border-slate-700 dark:bg-slate-800/60">
        {error && versions !== null ? (
          <span role="alert" className="min-w-0 flex-1 truncate text-xs text-red-600 dark:text-red-400">
            {error}
          </span>
        ) : (
          <span className="flex min-w-0 flex-1 items-center gap-3 text-xs text-slate-500 dark:text-slate-400">
            {view === 'changes' && note && (
              <>
                <span>
                  <del className={`px-1 ${PART_CLASS.removed}`}>struck</del> only in this version
                </span>
                <span>
                  <ins className={`px-1 no-underline ${PART_CLASS.added}`}>marked</ins> added since
                </span>
              </>
            )}
          </span>
        )}
        <button
          type="button"
          onClick={onClose}
          disabled={restoring}
          className="rounded-md border border-slate-300 px-3 py-1.5 text-sm hover:bg-slate-100 disabled:opacity-50 dark:border-slate-600 dark:hover:bg-slate-700"
        >
          Close
        </button>
        <button
          type="button"
          onClick={() => void restore()}
          disabled={!note || restoring || unchanged}
          title={unchanged ? 'This version is the same as the page now' : undefined}
          className="rounded-md bg-accent-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-accent-700 disabled:cursor-not-allowed disabled:opacity-50"
        >
          {restoring ? 'Restoring…' : 'Restore this version'}
        </button>
      </div>
    </ModalFrame>
  )
}
