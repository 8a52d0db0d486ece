// A menu that floats over the editor at a point, kept inside the window; a press outside it
// closes it (Escape is the editor's).

import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react'

export interface PopoverProps {
  x: number
  y: number
  label: string
  onClose: () => void
  width?: string
  children: ReactNode
}

export function Popover({ x, y, label, onClose, width = 'w-64', children }: PopoverProps) {
  const ref = useRef<HTMLDivElement>(null)
  const [place, setPlace] = useState({ left: x, top: y })
  const close = useRef(onClose)
  close.current = onClose

  useLayoutEffect(() => {
    const box = ref.current?.getBoundingClientRect()
    if (!box) return
    const left = Math.max(8, Math.min(x, window.innerWidth - box.width - 8))
    const top = box.height + y > window.innerHeight - 8 ? Math.max(8, window.innerHeight - box.height - 8) : y
    setPlace({ left, top })
  }, [x, y])

  useEffect(() => {
    const onDown = (event: PointerEvent) => {
      if (!ref.current?.contains(event.target as Node)) close.current()
    }
    // Registered after the press that opened the menu has finished.
    const timer = window.setTimeout(() => window.addEventListener('pointerdown', onDown, true), 0)
    return () => {
      window.clearTimeout(timer)
      window.removeEventListener('pointerdown', onDown, true)
    }
  }, [])

  return (
    <div
      ref={ref}
      role="menu"
      aria-label={label}
      data-testid="diagram-menu"
      className={`dg-menu fixed z-[70] max-h-[80vh] overflow-auto rounded-lg border border-slate-200 bg-white p-1 text-sm text-slate-800 shadow-xl dark:border-slate-700 dark:bg-slate-800 dark:text-slate-100 ${width}`}
      style={place}
      onContextMenu={(event) => event.preventDefault()}
    >
      {children}
    </div>
  )
}

export function MenuHeading({ children }: { children: ReactNode }) {
  return <div className="px-2.5 pt-1.5 pb-1 text-xs font-semibold text-slate-500 dark:text-slate-400">{children}</div>
}

export function MenuSeparator() {
  return <div className="my-1 border-t border-slate-100 dark:border-slate-700" />
}

export function MenuItem({
  label,
  hint,
  onSelect,
  disabled,
  danger,
  keys,
  children,
}: {
  label: string
  hint?: string
  onSelect: () => void
  disabled?: boolean
  danger?: boolean
  keys?: string
  children?: ReactNode
}) {
  return (
    <button
      type="button"
      role="menuitem"
      disabled={disabled}
      onClick={onSelect}
      className={`flex w-full items-center gap-2 rounded-md px-2.5 py-1.5 text-left hover:bg-slate-100 disabled:opacity-40 disabled:hover:bg-transparent dark:hover:bg-slate-700 ${danger ? 'text-red-600 dark:text-red-400' : ''}`}
    >
      {children}
      <span className="min-w-0 flex-1">
        <span className="block truncate">{label}</span>
        {hint && <span className="block truncate text-xs text-slate-500 dark:text-slate-400">{hint}</span>}
      </span>
      {keys && <span className="text-xs text-slate-400">{keys}</span>}
    </button>
  )
}
