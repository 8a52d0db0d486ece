import { useLayoutEffect, useRef, useState } from 'react'
import { EXPORT_FORMATS, type ExportFormat } from '../shell/catalogues'

export interface MenuAction {
  label: string
  onSelect?: () => void
  danger?: boolean
  /** "Download": opens the formats submenu on hover. */
  download?: (format: ExportFormat) => void
}

const itemClass =
  'flex w-full items-center justify-between gap-4 rounded-md px-2.5 py-1.5 text-left text-sm hover:bg-slate-100 dark:hover:bg-slate-700'

function DownloadItem({ label, onPick }: { label: string; onPick: (format: ExportFormat) => void }) {
  const [open, setOpen] = useState(false)
  const [left, setLeft] = useState(false)
  const ref = useRef<HTMLDivElement>(null)
  const show = () => {
    // The submenu opens to the left when there is less than 150 px on the right.
    const box = ref.current?.getBoundingClientRect()
    setLeft(box ? window.innerWidth - box.right < 150 : false)
    setOpen(true)
  }
  return (
    <div ref={ref} className="relative" onMouseEnter={show} onMouseLeave={() => setOpen(false)}>
      <button type="button" role="menuitem" aria-haspopup="menu" aria-expanded={open} className={itemClass} onClick={(e) => (e.stopPropagation(), show())}>
        <span>{label}</span>
        <span className="text-slate-400">›</span>
      </button>
      {open && (
        <div
          role="menu"
          aria-label="Download"
          className={`absolute top-0 z-10 w-40 rounded-lg border border-slate-200 bg-white p-1 shadow-xl dark:border-slate-700 dark:bg-slate-800 ${
            left ? 'right-full mr-1' : 'left-full ml-1'
          }`}
        >
          {EXPORT_FORMATS.map((format) => (
            <button key={format.id} type="button" role="menuitem" className={itemClass} onClick={() => onPick(format.id)}>
              <span className="font-mono">{format.label}</span>
              <span className="text-xs text-slate-500 dark:text-slate-400">{format.hint}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  )
}

interface ActionMenuProps {
  x: number
  y: number
  header?: string
  actions: MenuAction[]
  label: string
}

/** A menu at a fixed place in the window; any click elsewhere closes it (the screen listens). */
export function ActionMenu({ x, y, header, actions, label }: ActionMenuProps) {
  const ref = useRef<HTMLDivElement>(null)
  useLayoutEffect(() => {
    ref.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus({ preventScroll: true })
  }, [])
  return (
    <div
      ref={ref}
      role="menu"
      aria-label={label}
      className="no-print fixed z-40 w-48 rounded-lg border border-slate-200 bg-white p-1 text-slate-800 shadow-xl dark:border-slate-700 dark:bg-slate-800 dark:text-slate-100"
      style={{ left: x, top: y }}
      onContextMenu={(event) => event.preventDefault()}
    >
      {header && <div className="truncate border-b border-slate-100 px-2.5 pt-1 pb-1.5 text-xs font-semibold text-slate-500 dark:border-slate-700 dark:text-slate-400">{header}</div>}
      {actions.map((action) =>
        action.download ? (
          <DownloadItem key={action.label} label={action.label} onPick={action.download} />
        ) : (
          <button
            key={action.label}
            type="button"
            role="menuitem"
            onClick={action.onSelect}
            className={`${itemClass} ${action.danger ? 'text-red-600 dark:text-red-400' : ''}`}
          >
            {action.label}
          </button>
        ),
      )}
    </div>
  )
}
