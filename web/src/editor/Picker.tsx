// A searchable list with favourites first and a star to toggle them: fonts and languages.

import { useEffect, useRef, useState, type ReactNode } from 'react'

export interface PickerItem {
  key: string
  label: string
  style?: React.CSSProperties
}

export interface PickerProps {
  buttonLabel: ReactNode
  buttonTitle: string
  items: readonly PickerItem[]
  favorites: readonly string[]
  selected: string
  onSelect: (key: string) => void
  onToggleFavorite: (key: string) => void
  testId: string
}

export function favoritesFirst<T extends { key: string }>(items: readonly T[], favorites: readonly string[]): T[] {
  const starred = items.filter((item) => favorites.includes(item.key))
  return [...starred, ...items.filter((item) => !favorites.includes(item.key))]
}

export function Picker(props: PickerProps) {
  const [open, setOpen] = useState(false)
  const [search, setSearch] = useState('')
  const box = useRef<HTMLDivElement>(null)
  const input = useRef<HTMLInputElement>(null)

  useEffect(() => {
    if (!open) return
    input.current?.focus()
    const close = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false)
    }
    window.addEventListener('mousedown', close)
    return () => window.removeEventListener('mousedown', close)
  }, [open])

  const query = search.trim().toLowerCase()
  const shown = favoritesFirst(props.items, props.favorites).filter((item) => !query || item.label.toLowerCase().includes(query))

  return (
    <div className="relative" ref={box}>
      <button
        type="button"
        title={props.buttonTitle}
        data-testid={props.testId}
        onClick={() => setOpen((o) => !o)}
        className="flex h-8 max-w-40 items-center gap-1 truncate rounded-md px-2 text-sm hover:bg-slate-100 dark:hover:bg-slate-800"
      >
        {props.buttonLabel}
        <span className="text-xs text-slate-400">▾</span>
      </button>
      {open && (
        <div className="absolute left-0 top-9 z-40 w-64 rounded-lg border border-slate-200 bg-white shadow-xl dark:border-slate-700 dark:bg-slate-800">
          <input
            ref={input}
            value={search}
            placeholder="Search…"
            onChange={(event) => setSearch(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Escape') setOpen(false)
              if (event.key === 'Enter' && shown[0]) {
                props.onSelect(shown[0].key)
                setOpen(false)
              }
            }}
            className="w-full rounded-t-lg border-b border-slate-200 bg-transparent px-3 py-2 text-sm outline-none dark:border-slate-700"
          />
          <div className="max-h-72 overflow-y-auto py-1">
            {shown.length === 0 && <div className="px-3 py-2 text-sm text-slate-500">No matches</div>}
            {shown.map((item) => (
              <div key={item.key} className={`flex items-center gap-1 px-1 ${item.key === props.selected ? 'bg-accent-50 dark:bg-slate-700' : ''}`}>
                <button
                  type="button"
                  onClick={() => {
                    props.onSelect(item.key)
                    setOpen(false)
                  }}
                  style={item.style}
                  className="min-w-0 flex-1 truncate rounded px-2 py-1 text-left text-sm hover:bg-slate-100 dark:hover:bg-slate-700"
                >
                  {item.label}
                </button>
                <button
                  type="button"
                  aria-label={props.favorites.includes(item.key) ? `Unstar ${item.label}` : `Star ${item.label}`}
                  onClick={() => props.onToggleFavorite(item.key)}
                  className={`rounded px-1 text-sm ${props.favorites.includes(item.key) ? 'text-amber-500' : 'text-slate-300 hover:text-slate-500'}`}
                >
                  ★
                </button>
              </div>
            ))}
          </div>
        </div>
      )}
    </div>
  )
}
