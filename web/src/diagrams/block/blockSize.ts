// Resizing the block in the page: width 200 to 4000, height 120 to 3000, and the left edge
// moving the block's left offset (0 up to its right edge minus the least width).

import { BLOCK_LIMITS, type Diagram } from '../model'

export type BlockEdge = 'left' | 'right' | 'bottom' | 'corner'

export interface BlockSize {
  width: number
  height: number
  x: number
}

export function blockSize(diagram: Diagram): BlockSize {
  return { width: diagram.width, height: diagram.height, x: diagram.x ?? 0 }
}

/** The size after dragging an edge by (dx, dy) page pixels. */
export function resizeBlock(start: BlockSize, edge: BlockEdge, dx: number, dy: number): BlockSize {
  const { minWidth, maxWidth, minHeight, maxHeight, maxX } = BLOCK_LIMITS
  const clamp = (v: number, lo: number, hi: number) => Math.round(Math.min(Math.max(v, lo), hi))
  if (edge === 'left') {
    const right = start.x + start.width
    const x = clamp(start.x + dx, Math.max(0, right - maxWidth), Math.min(right - minWidth, maxX))
    return { ...start, x, width: right - x }
  }
  const width = edge === 'bottom' ? start.width : clamp(start.width + dx, minWidth, maxWidth)
  const height = edge === 'right' ? start.height : clamp(start.height + dy, minHeight, maxHeight)
  return { ...start, width, height }
}

/** The diagram with a new block size; the offset is kept only when above 0. */
export function withBlockSize(diagram: Diagram, size: BlockSize): Diagram {
  const { x: _old, ...rest } = diagram
  return size.x > 0 ? { ...rest, width: size.width, height: size.height, x: size.x } : { ...rest, width: size.width, height: size.height }
}
