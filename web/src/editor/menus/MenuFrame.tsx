// A floating menu at the caret, placed below it or above it when there is less room below.

import { useLayoutEffect, useRef, useState, type ReactNode } from 'react'
import type { Editor } from '@tiptap/core'
import { menuPosition } from './triggers'

export function MenuFrame({ editor, at, width, testId, children }: { editor: Editor; at: number; width: number; testId: string; children: ReactNode }) {
  const ref = useRef<HTMLDivElement>(null)
  const [position, setPosition] = useState<{ left: number; top: number } | null>(null)
  useLayoutEffect(() => {
    const coords = editor.view.coordsAtPos(at)
    const height = ref.current?.offsetHeight ?? 300
    setPosition(menuPosition(coords, { width, height }, { width: window.innerWidth, height: window.innerHeight }))
  }, [editor, at, width, children])
  return (
    <div
      ref={ref}
      data-testid={testId}
      onMouseDown={(event) => event.preventDefault()}
      style={{ width, left: position?.left ?? -9999, top: position?.top ?? -9999 }}
      className="no-print fixed z-40 max-h-80 overflow-y-auto rounded-lg border border-slate-200 bg-white py-1 text-sm shadow-xl dark:border-slate-700 dark:bg-slate-800"
    >
      {children}
    </div>
  )
}

/** Arrow keys move through the rows, wrapping around. */
export function moveIndex(index: number, delta: number, count: number): number {
  if (count === 0) return 0
  return (index + delta + count) % count
}

/**
 * The keys of a menu at the caret: arrows move, Enter or Tab chooses the highlighted row,
 * Escape dismisses. Returns whether the key was the menu's.
 */
export function routeMenuKey(
  event: KeyboardEvent,
  menu: { count: number; index: number; setIndex: (update: (index: number) => number) => void; choose: (index: number) => void; dismiss: () => void },
): boolean {
  if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
    menu.setIndex((i) => moveIndex(i, event.key === 'ArrowDown' ? 1 : -1, menu.count))
    return true
  }
  if ((event.key === 'Enter' || event.key === 'Tab') && menu.count) {
    menu.choose(Math.min(menu.index, menu.count - 1))
    return true
  }
  if (event.key === 'Escape') {
    menu.dismiss()
    return true
  }
  return false
}
