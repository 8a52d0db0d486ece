// Geometry of the picture tools: resizing, rotating with snapping, cropping.

export const MIN_WIDTH = 40
export const MAX_WIDTH = 4000

export function clampWidth(width: number): number {
  return Math.round(Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, width)))
}

/**
 * The rotation for a raw angle: whole degrees with Alt; 15° steps with Shift; otherwise a
 * multiple of 90° when within 7° of one, else whole degrees.
 */
export function snapAngle(raw: number, keys: { shift: boolean; alt: boolean }): number {
  const normal = ((raw % 360) + 360) % 360
  if (keys.alt) return Math.round(normal) % 360
  if (keys.shift) return (Math.round(normal / 15) * 15) % 360
  const nearest = Math.round(normal / 90) * 90
  if (Math.abs(normal - nearest) <= 7) return nearest % 360
  return Math.round(normal) % 360
}

export interface Region {
  x: number
  y: number
  w: number
  h: number
}

/** A dragged region from two corners, normalised. */
export function regionFrom(ax: number, ay: number, bx: number, by: number): Region {
  return { x: Math.min(ax, bx), y: Math.min(ay, by), w: Math.abs(bx - ax), h: Math.abs(by - ay) }
}

/** A region shown at `shown` pixels wide mapped onto the picture's own pixels. */
export function toNatural(region: Region, shownWidth: number, naturalWidth: number): Region {
  const k = naturalWidth / shownWidth
  return { x: Math.round(region.x * k), y: Math.round(region.y * k), w: Math.round(region.w * k), h: Math.round(region.h * k) }
}

/** Offsets of a signature stored at page width refW, shown at the current width. */
export function scaledOffset(offset: number, refW: number, currentWidth: number): number {
  return refW > 0 && currentWidth > 0 ? (offset * currentWidth) / refW : offset
}
