// A row of tool groups that stays on one line: the groups that do not fit the width, from the
// end, move into a "More tools" menu at the end of the row.

import { Fragment, useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react'
import { useEscapeCloses } from '../shell/useEscapeCloses'

export interface ToolGroup {
  key: string
  content: ReactNode
}

/** Room kept for the "More tools" button when some groups move into its menu. */
const MORE_BUTTON_PX = 40

/** How many groups of the given widths fit into `available` pixels, in order. */
export function groupsThatFit(widths: readonly number[], available: number, moreButton = MORE_BUTTON_PX): number {
  const total = widths.reduce((sum, w) => sum + w, 0)
  if (total <= available) return widths.length
  let used = 0
  for (let i = 0; i < widths.length; i++) {
    if (used + widths[i] > available - moreButton) return i
    used += widths[i]
  }
  return widths.length
}

function Separator() {
  return <span className="mx-1 h-5 w-px shrink-0 bg-slate-200 dark:bg-slate-700" />
}

export function OverflowRow({ groups, trailing, testId }: { groups: readonly ToolGroup[]; trailing?: ReactNode; testId: string }) {
  const outer = useRef<HTMLDivElement>(null)
  const row = useRef<HTMLDivElement>(null)
  const tail = useRef<HTMLDivElement>(null)
  const widths = useRef<number[]>([])
  const [shown, setShown] = useState(groups.length)
  const [menuOpen, setMenuOpen] = useState(false)
  useEscapeCloses(menuOpen, () => setMenuOpen(false))

  const fit = useCallback(() => {
    const box = outer.current
    const line = row.current
    if (!box || !line) return
    // The groups on show are measured each time (a longer font name widens its group); the
    // others keep the width they had when last shown. Every group is shown at the first render.
    for (const el of Array.from(line.querySelectorAll<HTMLElement>(':scope > [data-group]'))) {
      widths.current[Number(el.dataset.group)] = el.offsetWidth
    }
    const style = getComputedStyle(box)
    const available = box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - (tail.current?.offsetWidth ?? 0)
    setShown(groupsThatFit(widths.current.slice(0, groups.length), available))
  }, [groups.length])

  useLayoutEffect(fit)

  useEffect(() => {
    const box = outer.current
    if (!box || typeof ResizeObserver === 'undefined') return
    const observer = new ResizeObserver(() => fit())
    observer.observe(box)
    return () => observer.disconnect()
  }, [fit])

  const hidden = groups.slice(shown)
  useEffect(() => {
    if (hidden.length === 0) setMenuOpen(false)
  }, [hidden.length])

  useEffect(() => {
    if (!menuOpen) return
    const close = (event: MouseEvent) => {
      if (!outer.current?.contains(event.target as Node)) setMenuOpen(false)
    }
    window.addEventListener('mousedown', close)
    return () => window.removeEventListener('mousedown', close)
  }, [menuOpen])

  return (
    <div ref={outer} className="relative flex items-center px-2 py-1" data-testid={testId}>
      <div ref={row} className="flex min-w-0 flex-1 flex-nowrap items-center">
        {groups.slice(0, shown).map((group, i) => (
          <div key={group.key} data-group={i} className="flex shrink-0 items-center gap-0.5">
            {i > 0 && <Separator />}
            {group.content}
          </div>
        ))}
        {hidden.length > 0 && (
          <button
            type="button"
            title="More tools"
            aria-label="More tools"
            aria-expanded={menuOpen}
            data-testid={`${testId}-more`}
            onClick={() => setMenuOpen((open) => !open)}
            className={`ml-1 flex h-8 w-8 shrink-0 items-center justify-center rounded-md text-lg leading-none ${
              menuOpen ? 'bg-slate-100 dark:bg-slate-800' : 'hover:bg-slate-100 dark:hover:bg-slate-800'
            }`}
          >
            ⋯
          </button>
        )}
      </div>
      <div ref={tail} className="flex shrink-0 items-center">
        {trailing}
      </div>
      {menuOpen && hidden.length > 0 && (
        <div
          className="absolute right-2 top-full z-40 mt-1 flex max-w-[calc(100%-1rem)] flex-wrap items-center gap-y-1 rounded-lg border border-slate-200 bg-white p-1 shadow-xl dark:border-slate-700 dark:bg-slate-800"
          data-testid={`${testId}-more-menu`}
        >
          {hidden.map((group, i) => (
            <Fragment key={group.key}>
              {i > 0 && <Separator />}
              <div className="flex items-center gap-0.5">{group.content}</div>
            </Fragment>
          ))}
        </div>
      )}
    </div>
  )
}
