// The draggable edge of a side panel: dragging resizes it (the width is stored on release), a
// double click forgets the stored width.

import { useEffect, useState, type PointerEvent as ReactPointerEvent } from 'react'

export interface PanelEdgeProps {
  /** Which side of the panel the edge is on: dragging right widens a left panel. */
  side: 'left' | 'right'
  width: number
  /** The width a pointer position asks for, kept within the panel's bounds. */
  clamp: (width: number) => number
  onResize: (width: number) => void
  onCommit: (width: number) => void
  onReset: () => void
  title: string
}

export function PanelEdge({ side, width, clamp, onResize, onCommit, onReset, title }: PanelEdgeProps) {
  const [dragging, setDragging] = useState(false)

  const start = (event: ReactPointerEvent) => {
    if (event.button !== 0) return
    event.preventDefault()
    const startX = event.clientX
    const startWidth = width
    let last = width
    setDragging(true)
    const move = (e: PointerEvent) => {
      const delta = side === 'right' ? e.clientX - startX : startX - e.clientX
      last = clamp(startWidth + delta)
      onResize(last)
    }
    const up = () => {
      window.removeEventListener('pointermove', move)
      window.removeEventListener('pointerup', up)
      setDragging(false)
      if (last !== startWidth) onCommit(last)
    }
    window.addEventListener('pointermove', move)
    window.addEventListener('pointerup', up)
  }

  // The cursor stays a resize cursor over the whole window while dragging.
  useEffect(() => {
    if (!dragging) return
    document.body.style.cursor = 'col-resize'
    return () => {
      document.body.style.cursor = ''
    }
  }, [dragging])

  return (
    <div
      role="separator"
      aria-orientation="vertical"
      aria-label={title}
      title={title}
      onPointerDown={start}
      onDoubleClick={onReset}
      className={`group absolute inset-y-0 z-10 w-1.5 cursor-col-resize ${side === 'right' ? '-right-0.5' : '-left-0.5'}`}
    >
      <div className={`mx-auto h-full w-0.5 ${dragging ? 'bg-accent-500' : 'group-hover:bg-accent-300'}`} />
    </div>
  )
}

/** The window's width, kept current. */
export function useWindowWidth(): number {
  const [width, setWidth] = useState(() => window.innerWidth)
  useEffect(() => {
    const onResize = () => setWidth(window.innerWidth)
    window.addEventListener('resize', onResize)
    return () => window.removeEventListener('resize', onResize)
  }, [])
  return width
}

/**
 * A side panel's width: the stored one (or the panel's default) while not dragged, the dragged
 * one meanwhile; `edge` hands the edge its handlers, which store the width on release and
 * forget it on a double click.
 */
export function usePanelWidth(read: () => number | null, write: (width: number | null) => void, widthFor: (stored: number | null) => number) {
  const [stored, setStored] = useState(read)
  const [dragged, setDragged] = useState<number | null>(null)
  const save = (width: number | null) => {
    write(width)
    setStored(width)
    setDragged(null)
  }
  return {
    width: dragged ?? widthFor(stored),
    edge: { onResize: setDragged, onCommit: (width: number) => save(width), onReset: () => save(null) },
  }
}
