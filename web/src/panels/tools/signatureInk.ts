// The part of a signature drawing that holds ink: the box around its non-transparent pixels,
// with a margin, kept inside the canvas.

export interface InkBox {
  x: number
  y: number
  width: number
  height: number
}

/** `alpha(x, y)` reads a pixel's opacity; null when nothing was drawn. */
export function inkBox(width: number, height: number, alpha: (x: number, y: number) => number, margin: number): InkBox | null {
  let left = width
  let top = height
  let right = -1
  let bottom = -1
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (alpha(x, y) === 0) continue
      if (x < left) left = x
      if (x > right) right = x
      if (y < top) top = y
      if (y > bottom) bottom = y
    }
  }
  if (right < 0) return null
  const x = Math.max(0, left - margin)
  const y = Math.max(0, top - margin)
  return { x, y, width: Math.min(width, right + 1 + margin) - x, height: Math.min(height, bottom + 1 + margin) - y }
}
