// The Storage section: how much each kind of data takes on disk, and the way into the bin.

import { useCallback, useEffect, useRef, useState } from 'react'
import { backend } from '../../shell/backend'
import { errorText, formatBytes } from '../../shell/format'
import { useIsDark } from '../../shell/theme'
import type { StorageUsage, TrashEntry } from '../../shell/types'
import { RecycleBinDialog } from '../RecycleBinDialog'
import { InfoRow, SectionHeading } from '../SectionParts'
import { RingChart } from './RingChart'
import { STORAGE_NOTE, binSummary, chartLabel, countText, shareText, shortenPath, shownCategories, type ShownCategory } from './storageModel'

type Reading = { kind: 'loading' } | { kind: 'done'; usage: StorageUsage } | { kind: 'failed'; error: string }

export function StorageSection({ onNotesChanged }: { onNotesChanged: () => void }): JSX.Element {
  const [reading, setReading] = useState<Reading>({ kind: 'loading' })
  const [binMessage, setBinMessage] = useState<string | null>(null)
  const [binItems, setBinItems] = useState<TrashEntry[] | null>(null)
  const [opening, setOpening] = useState(false)
  const [hovered, setHovered] = useState<string | null>(null)
  const dark = useIsDark()
  const mounted = useRef(true)

  const read = useCallback(() => {
    backend
      .getStorageUsage()
      .then((usage) => mounted.current && setReading({ kind: 'done', usage }))
      .catch((error) => mounted.current && setReading({ kind: 'failed', error: errorText(error) }))
  }, [])

  useEffect(() => {
    mounted.current = true
    read()
    return () => {
      mounted.current = false
    }
  }, [read])

  const openBin = () => {
    if (opening) return
    setOpening(true)
    backend
      .listTrash()
      .then((items) => {
        if (!mounted.current) return
        if (items.length === 0) setBinMessage('The Recycle Bin is empty.')
        else {
          setBinMessage(null)
          setBinItems(items)
        }
      })
      .catch((error) => mounted.current && setBinMessage(errorText(error)))
      .finally(() => mounted.current && setOpening(false))
  }

  const binChanged = () => {
    read()
    onNotesChanged()
  }

  const usage = reading.kind === 'done' ? reading.usage : null
  const categories = usage ? shownCategories(usage) : []
  const trash = categories.find((c) => c.id === 'trash')

  return (
    <div data-testid="settings-storage">
      <SectionHeading>Storage</SectionHeading>
      <button
        type="button"
        onClick={openBin}
        disabled={opening}
        data-testid="storage-bin-row"
        className="-mx-2 flex w-[calc(100%+1rem)] items-center gap-3 rounded-lg border-b border-slate-100 px-2 py-3 text-left hover:bg-slate-50 disabled:cursor-wait dark:border-slate-800 dark:hover:bg-slate-800/60"
      >
        <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-md bg-slate-100 text-slate-500 dark:bg-slate-800 dark:text-slate-400">
          <svg viewBox="0 0 24 24" className="h-4 w-4" fill="none" stroke="currentColor" strokeWidth="1.8" aria-hidden="true">
            <path d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6" strokeLinecap="round" strokeLinejoin="round" />
          </svg>
        </span>
        <span className="min-w-0 flex-1">
          <span className="block text-sm font-medium text-slate-900 dark:text-slate-100">Recycle Bin</span>
          <span className="block truncate text-xs text-slate-500 dark:text-slate-400" data-testid="storage-bin-line">
            {binMessage ?? (usage ? binSummary(trash) : reading.kind === 'loading' ? 'Calculating…' : 'Nothing deleted')}
          </span>
        </span>
        <span className="text-slate-400" aria-hidden="true">
          ›
        </span>
      </button>

      {reading.kind === 'loading' && <p className="py-6 text-sm text-slate-500 dark:text-slate-400">Calculating…</p>}
      {reading.kind === 'failed' && (
        <p role="alert" className="py-6 text-sm text-red-600 dark:text-red-400">
          {reading.error}
        </p>
      )}
      {usage && (
        <>
          <InfoRow
            label="Total size on disk"
            description={
              <span title={usage.path} data-testid="storage-path">
                {shortenPath(usage.path)}
              </span>
            }
          >
            <span className="text-sm font-medium tabular-nums text-slate-900 dark:text-slate-100" data-testid="storage-total">
              {formatBytes(usage.total)}
            </span>
          </InfoRow>
          <div className="flex items-center gap-4 py-4">
            <RingChart
              categories={categories}
              total={usage.total}
              label={chartLabel(usage)}
              dark={dark}
              hovered={hovered}
              onHover={setHovered}
            />
            <ul className="min-w-0 flex-1 space-y-0.5" data-testid="storage-categories">
              {categories.map((category) => (
                <CategoryRow
                  key={category.id}
                  category={category}
                  total={usage.total}
                  dark={dark}
                  active={hovered === category.id}
                  onHover={setHovered}
                />
              ))}
            </ul>
          </div>
          <p className="text-xs leading-snug text-slate-500 dark:text-slate-400">{STORAGE_NOTE}</p>
        </>
      )}

      {binItems && (
        <RecycleBinDialog initialItems={binItems} onClose={() => setBinItems(null)} onNotesChanged={binChanged} />
      )}
    </div>
  )
}

function CategoryRow({
  category,
  total,
  dark,
  active,
  onHover,
}: {
  category: ShownCategory
  total: number
  dark: boolean
  active: boolean
  onHover: (id: string | null) => void
}) {
  return (
    <li
      tabIndex={0}
      data-category={category.id}
      onMouseEnter={() => onHover(category.id)}
      onMouseLeave={() => onHover(null)}
      onFocus={() => onHover(category.id)}
      onBlur={() => onHover(null)}
      className={`flex items-center gap-2 rounded-md px-2 py-1.5 text-sm outline-none focus-visible:ring-2 focus-visible:ring-accent-400 ${
        active ? 'bg-slate-100 dark:bg-slate-800' : ''
      }`}
    >
      <span className="h-3 w-3 shrink-0 rounded-sm" style={{ backgroundColor: dark ? category.color.dark : category.color.light }} />
      <span className="min-w-0 flex-1 truncate font-medium text-slate-800 dark:text-slate-100" title={category.hint}>
        {category.label}
      </span>
      <span className="w-[4.5rem] shrink-0 truncate text-xs text-slate-500 dark:text-slate-400">{countText(category.count, category.unit)}</span>
      <span className="w-14 shrink-0 text-right tabular-nums text-slate-700 dark:text-slate-200">{formatBytes(category.bytes)}</span>
      <span className="w-9 shrink-0 text-right text-xs tabular-nums text-slate-500 dark:text-slate-400" data-testid="storage-share">
        {shareText(category.bytes, total)}
      </span>
    </li>
  )
}
