import { useCallback, useEffect, useMemo, useState, type MouseEvent, type ReactNode } from 'react'
import { fileUrl } from '../shell/assetUrl'
import { CloseButton, ModalFrame } from '../shell/Modal'
import { backend } from '../shell/backend'
import { confirmDialog } from '../shell/dialogs'
import { displayTitle, errorText, formatBytes, formatDateTime } from '../shell/format'
import type { TrashEntry } from '../shell/types'
import {
  COLUMNS,
  EMPTY_SELECTION,
  INITIAL_SORT,
  actionLabel,
  clickRow,
  daysLeft,
  deleteConfirmation,
  emptyConfirmation,
  expiryText,
  footerSummary,
  hasPreview,
  isFile,
  isImageFile,
  isNotebook,
  nextSort,
  previewText,
  restoredMessage,
  secondLine,
  sortEntries,
  toggleAll,
  toggleRow,
  typeLabel,
  withoutIds,
  type Selection,
  type SortOrder,
} from './recycleBin'

interface RecycleBinDialogProps {
  /** The list when the caller has read it already; otherwise the dialog asks for it. */
  initialItems?: TrashEntry[]
  onClose: () => void
  /** Something was restored or deleted for good. */
  onNotesChanged: () => void
}

type Status = { kind: 'error' | 'success'; text: string } | null

interface PreviewState {
  entry: TrashEntry
  /** Pages only: null while loading. */
  text: string | null
  error: string | null
}

export function RecycleBinDialog({ initialItems, onClose, onNotesChanged }: RecycleBinDialogProps) {
  const [items, setItems] = useState<TrashEntry[] | null>(initialItems ?? null)
  const [sort, setSort] = useState<SortOrder>(INITIAL_SORT)
  const [selection, setSelection] = useState<Selection>(EMPTY_SELECTION)
  const [status, setStatus] = useState<Status>(null)
  const [busy, setBusy] = useState(false)
  const [preview, setPreview] = useState<PreviewState | null>(null)

  const reload = useCallback(() => {
    backend
      .listTrash()
      .then((list) => {
        setItems(list)
        setSelection((s) => withoutIds(s, new Set([...s.ids].filter((id) => !list.some((e) => e.id === id)))))
      })
      .catch((error) => {
        setItems((current) => current ?? [])
        setStatus({ kind: 'error', text: errorText(error) })
      })
  }, [])

  useEffect(() => {
    if (!initialItems) reload()
  }, [initialItems, reload])

  // Days left are counted from when the dialog opened.
  const [now] = useState(() => Date.now())
  const rows = useMemo(() => sortEntries(items ?? [], sort, now), [items, sort, now])
  const order = useMemo(() => rows.map((e) => e.id), [rows])
  const selected = rows.filter((e) => selection.ids.has(e.id))
  const count = selected.length
  const allSelected = rows.length > 0 && count === rows.length

  const confirm = (options: { title: string; message: string; confirmLabel: string }) =>
    confirmDialog({ ...options, danger: true })

  /** Runs `act` on each item in order, stopping at the first failure; returns the items done and the error. */
  const eachInOrder = async (targets: TrashEntry[], act: (id: string) => Promise<unknown>) => {
    const done: TrashEntry[] = []
    for (const item of targets) {
      try {
        await act(item.id)
        done.push(item)
      } catch (error) {
        return { done, error: errorText(error) }
      }
    }
    return { done, error: null }
  }

  const dropItems = (done: TrashEntry[]) => {
    const gone = new Set(done.map((e) => e.id))
    setItems((current) => (current ?? []).filter((e) => !gone.has(e.id)))
    setSelection((s) => withoutIds(s, gone))
    setPreview((p) => (p && gone.has(p.entry.id) ? null : p))
  }

  const restore = async () => {
    if (count === 0 || busy) return
    setBusy(true)
    const { done, error } = await eachInOrder(selected, (id) => backend.restoreTrashItem(id))
    dropItems(done)
    if (done.length > 0) onNotesChanged()
    setStatus(error !== null ? { kind: 'error', text: error } : { kind: 'success', text: restoredMessage(done) })
    setBusy(false)
  }

  const deleteForever = async () => {
    if (count === 0 || busy) return
    const targets = selected
    setBusy(true)
    const ok = await confirm({ ...deleteConfirmation(targets), confirmLabel: 'Delete forever' })
    if (!ok) {
      setBusy(false)
      return
    }
    const { done, error } = await eachInOrder(targets, (id) => backend.deleteTrashItem(id))
    dropItems(done)
    if (done.length > 0) onNotesChanged()
    setStatus(error !== null ? { kind: 'error', text: error } : null)
    setBusy(false)
  }

  const emptyBin = async () => {
    if (rows.length === 0 || busy) return
    setBusy(true)
    const ok = await confirm({ ...emptyConfirmation(rows.length), confirmLabel: 'Empty Recycle Bin' })
    if (!ok) {
      setBusy(false)
      return
    }
    try {
      await backend.emptyTrash()
      setItems([])
      setSelection(EMPTY_SELECTION)
      setPreview(null)
      setStatus(null)
      onNotesChanged()
    } catch (error) {
      setStatus({ kind: 'error', text: errorText(error) })
      reload()
    }
    setBusy(false)
  }

  const showPreview = (entry: TrashEntry) => {
    if (isFile(entry)) {
      setPreview({ entry, text: null, error: null })
      return
    }
    setPreview({ entry, text: null, error: null })
    backend
      .previewTrashItem(entry.id)
      .then((p) => setPreview((cur) => (cur?.entry.id === entry.id ? { ...cur, text: previewText(p.body, p.truncated) } : cur)))
      .catch((error) =>
        setPreview((cur) => (cur?.entry.id === entry.id ? { ...cur, error: errorText(error) } : cur)),
      )
  }

  const onRowClick = (event: MouseEvent, id: string) => {
    event.stopPropagation()
    setSelection((s) => clickRow(s, id, order, { toggle: event.ctrlKey || event.metaKey, range: event.shiftKey }))
  }

  return (
    <ModalFrame
      label="Recycle Bin"
      testId="recycle-bin"
      // Nothing closes the bin while an action runs.
      onCancel={() => {
        if (!busy) onClose()
      }}
      // Escape closes the preview first.
      onKey={(event) => {
        if (event.key !== 'Escape' || !preview) return false
        setPreview(null)
        return true
      }}
      className="flex h-[min(36rem,calc(100vh-2rem))] w-full max-w-5xl flex-col overflow-hidden"
    >
      <div className="flex items-center justify-between px-5 pb-2 pt-4">
        <h2 className="text-base font-semibold">Recycle Bin</h2>
        <CloseButton label="Close Recycle Bin" onClick={onClose} disabled={busy} />
      </div>

      <div className="flex items-center gap-2 border-b border-slate-200 px-5 pb-3 dark:border-slate-700">
        <ToolbarButton onClick={restore} disabled={count === 0 || busy}>
          {actionLabel('Restore', count)}
        </ToolbarButton>
        <ToolbarButton onClick={deleteForever} disabled={count === 0 || busy} danger>
          {actionLabel('Delete forever', count)}
        </ToolbarButton>
        <div className="flex-1" />
        <ToolbarButton onClick={emptyBin} disabled={rows.length === 0 || busy} danger>
          Empty Recycle Bin
        </ToolbarButton>
      </div>

      <div className="flex min-h-0 flex-1">
        <div className="flex min-w-0 flex-1 flex-col">
          <div className="grid grid-cols-[1.5rem_minmax(9rem,1fr)_5rem_11rem_4.5rem_4.5rem_3.5rem] items-center gap-2 border-b border-slate-200 px-5 py-1.5 text-xs font-medium text-slate-500 dark:border-slate-700 dark:text-slate-400">
            <input
              type="checkbox"
              aria-label="Select all"
              checked={allSelected}
              disabled={rows.length === 0 || busy}
              onChange={() => setSelection((s) => toggleAll(s, order))}
            />
            {COLUMNS.map((column) => (
              <button
                key={column.id}
                type="button"
                disabled={busy}
                onClick={() => setSort((s) => nextSort(s, column.id))}
                aria-sort={sort.column === column.id ? (sort.direction === 'asc' ? 'ascending' : 'descending') : undefined}
                className="truncate text-left hover:text-slate-800 dark:hover:text-slate-200"
              >
                {column.label}
                {sort.column === column.id && <span className="ml-1">{sort.direction === 'asc' ? '▲' : '▼'}</span>}
              </button>
            ))}
            <span />
          </div>
          <div
            className="min-h-0 flex-1 overflow-y-auto"
            data-testid="recycle-bin-list"
            onClick={() => setSelection(EMPTY_SELECTION)}
          >
            {items === null ? (
              <p className="px-5 py-6 text-sm text-slate-500 dark:text-slate-400">Loading…</p>
            ) : rows.length === 0 ? (
              <p className="px-5 py-10 text-center text-sm text-slate-500 dark:text-slate-400">
                The Recycle Bin is empty.
              </p>
            ) : (
              rows.map((entry) => (
                <BinRow
                  key={entry.id}
                  entry={entry}
                  now={now}
                  selected={selection.ids.has(entry.id)}
                  busy={busy}
                  onClick={(event) => onRowClick(event, entry.id)}
                  onToggle={() => setSelection((s) => toggleRow(s, entry.id))}
                  onPreview={() => showPreview(entry)}
                />
              ))
            )}
          </div>
        </div>
        {preview && <PreviewPane preview={preview} busy={busy} onClose={() => setPreview(null)} />}
      </div>

      <div className="flex items-center gap-3 border-t border-slate-200 bg-slate-50 px-5 py-2.5 text-xs dark:border-slate-700 dark:bg-slate-800/60">
        <span className="text-slate-600 dark:text-slate-300" data-testid="recycle-bin-summary">
          {footerSummary(rows, count)}
        </span>
        {status && (
          <span
            role={status.kind === 'error' ? 'alert' : 'status'}
            data-testid="recycle-bin-status"
            className={`min-w-0 truncate ${status.kind === 'error' ? 'text-red-600 dark:text-red-400' : 'text-green-700 dark:text-green-400'}`}
          >
            {status.text}
          </span>
        )}
        <span className="ml-auto shrink-0 text-slate-500 dark:text-slate-400">Items are deleted for good after 30 days.</span>
      </div>
    </ModalFrame>
  )
}

function ToolbarButton({
  onClick,
  disabled,
  danger,
  children,
}: {
  onClick: () => void
  disabled: boolean
  danger?: boolean
  children: ReactNode
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      disabled={disabled}
      className={`rounded-md border px-3 py-1.5 text-sm font-medium disabled:cursor-default disabled:opacity-40 ${
        danger
          ? 'border-red-300 text-red-700 enabled:hover:bg-red-50 dark:border-red-800 dark:text-red-400 dark:enabled:hover:bg-red-950/40'
          : 'border-slate-300 enabled:hover:bg-slate-100 dark:border-slate-600 dark:enabled:hover:bg-slate-800'
      }`}
    >
      {children}
    </button>
  )
}

interface BinRowProps {
  entry: TrashEntry
  now: number
  selected: boolean
  busy: boolean
  onClick: (event: MouseEvent) => void
  onToggle: () => void
  onPreview: () => void
}

function BinRow({ entry, now, selected, busy, onClick, onToggle, onPreview }: BinRowProps) {
  const title = displayTitle(entry.title)
  const detail = secondLine(entry)
  return (
    <div
      data-testid="recycle-bin-row"
      data-id={entry.id}
      aria-selected={selected}
      onClick={onClick}
      // Shift-click picks a range; it must not select the text in between.
      onMouseDown={(event) => event.shiftKey && event.preventDefault()}
      className={`grid cursor-default select-none grid-cols-[1.5rem_minmax(9rem,1fr)_5rem_11rem_4.5rem_4.5rem_3.5rem] items-center gap-2 border-b border-slate-100 px-5 py-1.5 text-sm dark:border-slate-800 ${
        selected ? 'bg-accent-50 dark:bg-accent-500/20' : 'hover:bg-slate-50 dark:hover:bg-slate-800/50'
      }`}
    >
      <input
        type="checkbox"
        aria-label={`Select ${title}`}
        checked={selected}
        disabled={busy}
        onClick={(event) => event.stopPropagation()}
        onChange={onToggle}
      />
      <div className="flex min-w-0 items-center gap-2.5">
        <ItemIcon entry={entry} />
        <div className="min-w-0">
          <div className="truncate font-medium" title={isFile(entry) ? entry.original : title}>
            {title}
          </div>
          {detail && <div className="truncate text-xs text-slate-500 dark:text-slate-400">{detail}</div>}
        </div>
      </div>
      <span className="truncate text-slate-600 dark:text-slate-300">{typeLabel(entry)}</span>
      <span className="truncate text-slate-600 dark:text-slate-300">{formatDateTime(entry.deletedAt)}</span>
      <span className="text-slate-600 dark:text-slate-300">{formatBytes(entry.size)}</span>
      <span className="text-slate-600 dark:text-slate-300" data-testid="recycle-bin-expiry">
        {expiryText(daysLeft(entry.expiresAt, now))}
      </span>
      <span>
        {hasPreview(entry) && (
          <button
            type="button"
            disabled={busy}
            onClick={(event) => {
              event.stopPropagation()
              onPreview()
            }}
            className="rounded px-1.5 py-0.5 text-xs text-accent-700 hover:bg-accent-50 disabled:opacity-40 dark:text-accent-300 dark:hover:bg-accent-500/20"
          >
            Preview
          </button>
        )}
      </span>
    </div>
  )
}

function ItemIcon({ entry }: { entry: TrashEntry }) {
  if (isImageFile(entry)) {
    return (
      <img
        src={fileUrl(entry.file)}
        alt=""
        loading="lazy"
        className="h-8 w-8 shrink-0 rounded border border-slate-200 object-cover dark:border-slate-700"
      />
    )
  }
  const path = isNotebook(entry)
    ? 'M4 4h11a3 3 0 0 1 3 3v13H7a3 3 0 0 1-3-3V4zm3 0v16' // a bound notebook
    : isFile(entry)
      ? 'M6 3h8l4 4v14H6V3zm4 8v6l5-3-5-3z' // a media file
      : 'M6 3h8l4 4v14H6V3zm8 0v4h4M9 12h6M9 16h6' // a page
  return (
    <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded bg-slate-100 text-slate-500 dark:bg-slate-800 dark:text-slate-400">
      <svg viewBox="0 0 24 24" className="h-5 w-5" fill="none" stroke="currentColor" strokeWidth="1.6" aria-hidden="true">
        <path d={path} strokeLinejoin="round" />
      </svg>
    </span>
  )
}

function PreviewPane({ preview, busy, onClose }: { preview: PreviewState; busy: boolean; onClose: () => void }) {
  const { entry, text, error } = preview
  return (
    <aside
      data-testid="recycle-bin-preview"
      className="flex w-64 shrink-0 flex-col border-l border-slate-200 dark:border-slate-700"
    >
      <div className="flex items-center justify-between gap-2 px-4 py-2">
        <span className="truncate text-sm font-semibold">{displayTitle(entry.title)}</span>
        <button
          type="button"
          onClick={onClose}
          disabled={busy}
          aria-label="Close preview"
          title="Close preview"
          className="rounded px-1.5 text-slate-500 hover:bg-slate-100 disabled:opacity-40 dark:text-slate-400 dark:hover:bg-slate-800"
        >
          ✕
        </button>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto px-4 pb-4 text-sm">
        {isFile(entry) ? (
          <img src={fileUrl(entry.file)} alt={displayTitle(entry.title)} className="max-h-96 w-full rounded object-contain" />
        ) : error !== null ? (
          <p className="text-red-600 dark:text-red-400">{error}</p>
        ) : text === null ? (
          <p className="text-slate-500 dark:text-slate-400">Loading…</p>
        ) : (
          <p className="whitespace-pre-wrap break-words text-slate-700 dark:text-slate-300">{text}</p>
        )}
      </div>
    </aside>
  )
}
