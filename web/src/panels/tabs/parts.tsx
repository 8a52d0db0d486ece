// Pieces shared by the sidebar's tabs: headings, tiles and the drop area for uploads.

import { useState, type DragEvent, type ReactNode } from 'react'
import { AddIcon, RefreshSmallIcon } from '../icons'

export function TabTitle({ children, actions }: { children: ReactNode; actions?: ReactNode }) {
  return (
    <div className="mb-2 mt-1 flex items-center gap-1">
      <h2 className="flex-1 text-sm font-semibold">{children}</h2>
      {actions}
    </div>
  )
}

export function SectionTitle({ children }: { children: ReactNode }) {
  return <h3 className="mb-1.5 mt-4 text-xs font-semibold uppercase tracking-wide text-slate-500 dark:text-slate-400">{children}</h3>
}

export const smallButton =
  'flex h-7 w-7 shrink-0 items-center justify-center rounded-md text-slate-500 hover:bg-slate-100 disabled:opacity-50 dark:text-slate-400 dark:hover:bg-slate-800'

/** A tile: an icon over a label, or (compact) a small icon beside it. */
export function Tile({ icon, label, title, onClick, compact, disabled, testId }: { icon: ReactNode; label: string; title: string; onClick: () => void; compact: boolean; disabled?: boolean; testId?: string }) {
  return (
    <button
      type="button"
      title={title}
      onClick={onClick}
      disabled={disabled}
      data-testid={testId}
      className={`flex items-center rounded-md border border-slate-200 text-xs hover:border-accent-400 hover:bg-accent-50 disabled:opacity-50 dark:border-slate-700 dark:hover:bg-slate-800 ${
        compact ? 'gap-1.5 px-2 py-1 [&_svg]:h-3.5 [&_svg]:w-3.5' : 'flex-col gap-1 px-1 py-2 [&_svg]:h-5 [&_svg]:w-5'
      }`}
    >
      {icon}
      <span className="truncate">{label}</span>
    </button>
  )
}

export function TileGrid({ compact, children }: { compact: boolean; children: ReactNode }) {
  return <div className={`grid gap-1.5 ${compact ? 'grid-cols-1' : 'grid-cols-2'}`}>{children}</div>
}

const hasFiles = (event: DragEvent) => Array.from(event.dataTransfer.types).includes('Files')

/** Files dropped anywhere on the tab are uploaded; "Drop files to add" shows while they hover. */
export function DropArea({ onFiles, children }: { onFiles: (files: File[]) => void; children: ReactNode }) {
  const [over, setOver] = useState(false)
  return (
    <div
      className="relative min-h-full"
      onDragOver={(event) => {
        if (!hasFiles(event)) return
        event.preventDefault()
        event.dataTransfer.dropEffect = 'copy'
        setOver(true)
      }}
      onDragLeave={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setOver(false)
      }}
      onDrop={(event) => {
        if (!hasFiles(event)) return
        event.preventDefault()
        setOver(false)
        onFiles(Array.from(event.dataTransfer.files))
      }}
    >
      {children}
      {over && (
        <div className="pointer-events-none absolute inset-0 flex items-center justify-center rounded-lg border-2 border-dashed border-accent-500 bg-accent-50/90 text-sm font-medium text-accent-700 dark:bg-slate-900/90 dark:text-accent-300">
          Drop files to add
        </div>
      )}
    </div>
  )
}

/** The add and refresh buttons of a tab that lists stored files. */
export function ListActions({ addLabel, addTitle, onAdd, onRefresh }: { addLabel: string; addTitle: string; onAdd: () => void; onRefresh: () => void }) {
  return (
    <>
      <button type="button" className={smallButton} title={addTitle} aria-label={addLabel} onClick={onAdd}>
        <AddIcon />
      </button>
      <button type="button" className={smallButton} title="Refresh" aria-label="Refresh" onClick={onRefresh}>
        <RefreshSmallIcon />
      </button>
    </>
  )
}
