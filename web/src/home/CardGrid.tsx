import { useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from 'react'

// Cards have one fixed height so that any row's place is known without measuring:
// only the rows on screen (and a few around them) are rendered.
export const CARD_HEIGHT = 156
const ROW_GAP = 16
const COLUMN_GAP = 16
const MIN_CARD_WIDTH = 230
const OVERSCAN_ROWS = 3
export const ROW_HEIGHT = CARD_HEIGHT + ROW_GAP

export interface GridMetrics {
  columns: number
  scrollTop: number
  viewHeight: number
}

export function columnsFor(width: number): number {
  return Math.max(1, Math.floor((width + COLUMN_GAP) / (MIN_CARD_WIDTH + COLUMN_GAP)))
}

/** Top offset of the card at `index` inside the grid. */
export function cardTop(index: number, columns: number): number {
  return Math.floor(index / columns) * ROW_HEIGHT
}

/** Follows the scroll container's width, height and offset (at most one update per frame). */
export function useGridMetrics(scrollRef: RefObject<HTMLElement>, gridRef: RefObject<HTMLElement>): GridMetrics {
  const [metrics, setMetrics] = useState<GridMetrics>({ columns: 1, scrollTop: 0, viewHeight: 800 })
  useLayoutEffect(() => {
    const scroller = scrollRef.current
    const grid = gridRef.current
    if (!scroller || !grid) return
    let frame = 0
    const measure = () => {
      frame = 0
      const next = {
        columns: columnsFor(grid.clientWidth),
        scrollTop: Math.max(0, scroller.scrollTop - grid.offsetTop),
        viewHeight: scroller.clientHeight,
      }
      setMetrics((m) =>
        m.columns === next.columns && m.scrollTop === next.scrollTop && m.viewHeight === next.viewHeight ? m : next,
      )
    }
    const schedule = () => {
      if (!frame) frame = requestAnimationFrame(measure)
    }
    measure()
    const observer = new ResizeObserver(schedule)
    observer.observe(scroller)
    observer.observe(grid)
    scroller.addEventListener('scroll', schedule, { passive: true })
    return () => {
      observer.disconnect()
      scroller.removeEventListener('scroll', schedule)
      if (frame) cancelAnimationFrame(frame)
    }
  }, [scrollRef, gridRef])
  return metrics
}

interface CardGridProps<T> {
  items: readonly T[]
  keyOf: (item: T) => string
  render: (item: T) => ReactNode
  scrollRef: RefObject<HTMLElement>
  testId?: string
}

export function CardGrid<T>({ items, keyOf, render, scrollRef, testId }: CardGridProps<T>) {
  const gridRef = useRef<HTMLDivElement>(null)
  const { columns, scrollTop, viewHeight } = useGridMetrics(scrollRef, gridRef)
  const rows = Math.ceil(items.length / columns)
  const firstRow = Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - OVERSCAN_ROWS)
  const lastRow = Math.min(rows - 1, Math.ceil((scrollTop + viewHeight) / ROW_HEIGHT) + OVERSCAN_ROWS)
  const cells: ReactNode[] = []
  for (let row = firstRow; row <= lastRow; row++) {
    for (let col = 0; col < columns; col++) {
      const index = row * columns + col
      if (index >= items.length) break
      const item = items[index]
      cells.push(
        <div
          key={keyOf(item)}
          className="absolute"
          style={{
            top: row * ROW_HEIGHT,
            height: CARD_HEIGHT,
            left: `calc(${col} * (100% - ${(columns - 1) * COLUMN_GAP}px) / ${columns} + ${col * COLUMN_GAP}px)`,
            width: `calc((100% - ${(columns - 1) * COLUMN_GAP}px) / ${columns})`,
          }}
        >
          {render(item)}
        </div>,
      )
    }
  }
  return (
    <div ref={gridRef} data-testid={testId} className="relative" style={{ height: Math.max(0, rows * ROW_HEIGHT - ROW_GAP) }}>
      {cells}
    </div>
  )
}
