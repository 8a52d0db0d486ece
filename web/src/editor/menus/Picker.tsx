// A searchable list with favourites first and a star to toggle them: fonts and languages.
// Shared by the editor toolbar and the settings dialog. The menu is placed against the
// window (not its container), so a scrolling dialog never clips it.

import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react'
import { placePickerMenu, type MenuPlacement } from './pickerPlacement'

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
  /** Width of the menu in pixels: 240 for fonts, 224 for languages. */
  menuWidth?: number
  /** Classes of the button, when it should look other than a toolbar button. */
  buttonClassName?: string
}

export function favoritesFirst<T extends { key: string }>(items: readonly T[], favorites: readonly string[]): T[] {
  const starred = items.filter((item) => favorites.includes(item.key))
  return [...starred, ...items.filter((item) => !favorites.includes(item.key))]
}

const TOOLBAR_BUTTON = 'flex h-8 max-w-40 items-center gap-1 truncate rounded-md px-2 text-sm hover:bg-slate-100 dark:hover:bg-slate-800'

export function Picker(props: PickerProps) {
  const menuWidth = props.menuWidth ?? 240
  const [open, setOpen] = useState(false)
  const [search, setSearch] = useState('')
  const [active, setActive] = useState(0)
  const [placement, setPlacement] = useState<MenuPlacement | null>(null)
  const box = useRef<HTMLDivElement>(null)
  const button = useRef<HTMLButtonElement>(null)
  const menu = useRef<HTMLDivElement>(null)
  const input = useRef<HTMLInputElement>(null)

  useLayoutEffect(() => {
    if (!open || !button.current) return
    const rect = button.current.getBoundingClientRect()
    setPlacement(placePickerMenu(rect, menuWidth, window.innerWidth, window.innerHeight))
  }, [open, menuWidth])

  // Focused in the same frame the menu appears, so keys typed right after the click land in it.
  const placed = placement !== null
  useLayoutEffect(() => {
    if (open && placed) input.current?.focus()
  }, [open, placed])

  useEffect(() => {
    if (!open) return
    const inside = (target: EventTarget | null) => box.current?.contains(target as Node) ?? false
    const close = (event: Event) => {
      if (!inside(event.target)) setOpen(false)
    }
    // The menu is placed once; when the page under it scrolls or the window resizes it closes.
    const closeAlways = () => setOpen(false)
    window.addEventListener('mousedown', close)
    window.addEventListener('scroll', close, true)
    window.addEventListener('resize', closeAlways)
    return () => {
      window.removeEventListener('mousedown', close)
      window.removeEventListener('scroll', close, true)
      window.removeEventListener('resize', closeAlways)
    }
  }, [open])

  const query = search.trim().toLowerCase()
  const shown = favoritesFirst(props.items, props.favorites).filter((item) => !query || item.label.toLowerCase().includes(query))

  useEffect(() => {
    menu.current?.querySelector(`[data-index="${active}"]`)?.scrollIntoView({ block: 'nearest' })
  }, [active])

  const toggle = () => {
    setSearch('')
    setActive(0)
    setPlacement(null)
    setOpen((o) => !o)
  }

  const choose = (key: string) => {
    props.onSelect(key)
    setOpen(false)
  }

  return (
    <div className="relative" ref={box}>
      <button
        ref={button}
        type="button"
        title={props.buttonTitle}
        aria-haspopup="listbox"
        aria-expanded={open}
        data-testid={props.testId}
        onClick={toggle}
        className={props.buttonClassName ?? TOOLBAR_BUTTON}
      >
        {props.buttonLabel}
        <span className="text-xs text-slate-400">▾</span>
      </button>
      {open && placement && (
        <div
          ref={menu}
          data-testid={`${props.testId}-menu`}
          data-picker-menu
          onKeyDown={(event) => {
            if (event.key !== 'Escape') return
            // Only the menu closes, not a dialog or screen behind it.
            event.preventDefault()
            event.stopPropagation()
            setOpen(false)
          }}
          style={{ position: 'fixed', left: placement.left, top: placement.top, bottom: placement.bottom, width: menuWidth, maxHeight: placement.maxHeight }}
          className="z-[70] flex flex-col rounded-lg border border-slate-200 bg-white shadow-xl dark:border-slate-700 dark:bg-slate-800"
        >
          <input
            ref={input}
            value={search}
            placeholder="Search…"
            aria-label="Search…"
            onChange={(event) => {
              setSearch(event.target.value)
              setActive(0)
            }}
            onKeyDown={(event) => {
              if (event.key === 'ArrowDown') {
                event.preventDefault()
                setActive((i) => Math.min(shown.length - 1, i + 1))
              } else if (event.key === 'ArrowUp') {
                event.preventDefault()
                setActive((i) => Math.max(0, i - 1))
              } else if (event.key === 'Enter') {
                event.preventDefault()
                event.stopPropagation()
                const item = shown[Math.min(active, shown.length - 1)]
                if (item) choose(item.key)
              }
            }}
            className="w-full shrink-0 rounded-t-lg border-b border-slate-200 bg-transparent px-3 py-2 text-sm outline-none dark:border-slate-700"
          />
          <div role="listbox" className="min-h-0 flex-1 overflow-y-auto py-1">
            {shown.length === 0 && <div className="px-3 py-2 text-sm text-slate-500">No matches</div>}
            {shown.map((item, index) => {
              const starred = props.favorites.includes(item.key)
              return (
                <div
                  key={item.key}
                  data-index={index}
                  role="option"
                  aria-selected={item.key === props.selected}
                  className={`flex items-center gap-1 px-1 ${
                    index === active ? 'bg-slate-100 dark:bg-slate-700' : item.key === props.selected ? 'bg-accent-50 dark:bg-slate-700/60' : ''
                  }`}
                  onMouseEnter={() => setActive(index)}
                >
                  <button
                    type="button"
                    onClick={() => choose(item.key)}
                    style={item.style}
                    className="min-w-0 flex-1 truncate rounded px-2 py-1 text-left text-sm"
                  >
                    {item.label}
                  </button>
                  <button
                    type="button"
                    title={starred ? 'Unfavorite' : 'Favorite'}
                    aria-label={`${starred ? 'Unfavorite' : 'Favorite'} ${item.label}`}
                    // The search field keeps the focus, so typing and the arrow keys go on working.
                    onMouseDown={(event) => event.preventDefault()}
                    onClick={() => props.onToggleFavorite(item.key)}
                    className={`rounded px-1 text-sm ${starred ? 'text-amber-500' : 'text-slate-300 hover:text-slate-500 dark:text-slate-500 dark:hover:text-slate-300'}`}
                  >
                    ★
                  </button>
                </div>
              )
            })}
          </div>
        </div>
      )}
    </div>
  )
}
