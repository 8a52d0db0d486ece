// Where a bar of tools floats beside its block (a table's bar, a picture's tools): to the right
// of the block's top when the page has room there (it then covers nothing), else just above the
// block, or below it when there is no room above in the visible part of the page. A block taller
// than the visible part keeps its bar at the visible edge, away from the caret's line.
// All values are in one coordinate space (the scroll area's content, say).

export interface Box {
  top: number
  bottom: number
  left: number
  right: number
}

export interface Size {
  width: number
  height: number
}

export const FLOAT_GAP = 6

export function floatingPlace(
  block: Box,
  bar: Size,
  visible: Box,
  caret: { top: number; bottom: number } | null,
  prefer: 'right' | 'above' | 'below' = 'above',
): { top: number; left: number } {
  const right = block.right + FLOAT_GAP
  if (prefer === 'right' && right + bar.width <= visible.right - FLOAT_GAP) {
    // Level with the block's top, kept in sight while the block is.
    const top = block.top >= visible.top ? block.top : Math.max(Math.min(visible.top + FLOAT_GAP, block.bottom - bar.height), block.top)
    return { top, left: right }
  }
  const above = block.top - FLOAT_GAP - bar.height
  const below = block.bottom + FLOAT_GAP
  // A block out of sight keeps its bar beside it, out of sight too, so the bar follows it.
  const fitsAbove = above >= visible.top
  const fitsBelow = below + bar.height <= visible.bottom
  let top: number
  if (prefer !== 'below' && fitsAbove) top = above
  else if (fitsBelow) top = below
  else if (fitsAbove) top = above
  else {
    // The block reaches past both edges of what is visible: the bar stays at the top edge, or
    // at the bottom one when the caret's line is under it.
    const atTop = visible.top + FLOAT_GAP
    const coversCaret = !!caret && caret.bottom > atTop && caret.top < atTop + bar.height
    top = coversCaret ? visible.bottom - FLOAT_GAP - bar.height : atTop
  }
  const maxLeft = visible.right - FLOAT_GAP - bar.width
  const left = Math.max(visible.left + FLOAT_GAP, Math.min(block.left, maxLeft))
  return { top, left }
}
