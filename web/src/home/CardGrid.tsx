import { useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from 'react'

// Cards have one fixed height so that any row's place is known without measuring:
// only the rows on screen (and a few around them) are rendered.
export const CARD_HEIGHT = 156
const ROW_GAP = 16
const COLUMN_GAP = 16
const MIN_CARD_WIDTH = 230
const OVERSCAN_ROWS = 3
export const ROW_HEIGHT = CARD_HEIGHT + ROW_GAP

/** The grid's columns and the rows worth rendering (the ones on screen and a few around them). */
export interface GridWindow {
  columns: number
  firstRow: number
  /** Not yet clamped to the number of rows. */
  lastRow: number
}

export function columnsFor(width: number): number {
  return Math.max(1, Math.floor((width + COLUMN_GAP) / (MIN_CARD_WIDTH + COLUMN_GAP)))
}

/** Top offset of the card at `index` inside the grid. */
export function cardTop(index: number, columns: number): number {
  return Math.floor(index / columns) * ROW_HEIGHT
}

/** Rows from `scrollTop` (relative to the grid's top) over a view of `viewHeight`, with some to spare. */
export function rowWindow(columns: number, scrollTop: number, viewHeight: number): GridWindow {
  const top = Math.max(0, scrollTop)
  return {
    columns,
    firstRow: Math.max(0, Math.floor(top / ROW_HEIGHT) - OVERSCAN_ROWS),
    lastRow: Math.ceil((top + viewHeight) / ROW_HEIGHT) + OVERSCAN_ROWS,
  }
}

/**
 * Follows which rows of the grid are near the scroll container's view. Scrolling changes the
 * state only when a row comes into or leaves that range, so most scroll frames render nothing;
 * the grid's place and the view's size are read when they change size, never per scroll event.
 */
export function useGridWindow(scrollRef: RefObject<HTMLElement>, gridRef: RefObject<HTMLElement>): GridWindow {
  const [range, setRange] = useState<GridWindow>(() => rowWindow(1, 0, 800))
  useLayoutEffect(() => {
    const scroller = scrollRef.current
    const grid = gridRef.current
    if (!scroller || !grid) return
    let columns = 1
    let gridTop = 0
    let viewHeight = 0
    const update = () => {
      const next = rowWindow(columns, scroller.scrollTop - gridTop, viewHeight)
      setRange((r) => (r.columns === next.columns && r.firstRow === next.firstRow && r.lastRow === next.lastRow ? r : next))
    }
    const measure = () => {
      columns = columnsFor(grid.clientWidth)
      gridTop = grid.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop
      viewHeight = scroller.clientHeight
      update()
    }
    measure()
    const observer = new ResizeObserver(measure)
    observer.observe(scroller)
    observer.observe(grid)
    scroller.addEventListener('scroll', update, { passive: true })
    return () => {
      observer.disconnect()
      scroller.removeEventListener('scroll', update)
    }
  }, [scrollRef, gridRef])
  return range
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
  const { columns, firstRow, lastRow: wantedLastRow } = useGridWindow(scrollRef, gridRef)
  const rows = Math.ceil(items.length / columns)
  const lastRow = Math.min(rows - 1, wantedLastRow)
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
            // A card's size never depends on its content, so its layout stays inside it.
            contain: 'size layout style',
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
