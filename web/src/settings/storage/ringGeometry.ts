// The ring chart's geometry: a 200-unit square, a circle of radius 74 drawn with a 24-unit
// stroke, starting at the top and going clockwise. Each segment is a dash of that circle.

export const RING = { size: 200, center: 100, radius: 74, stroke: 24 } as const
export const CIRCUMFERENCE = 2 * Math.PI * RING.radius
/** Space between two segments, and the least a visible segment is drawn with. */
export const SEGMENT_GAP = 2
export const MIN_SEGMENT = 1.5
/** How far a hovered segment moves out, and how much a lone one grows instead. */
export const HOVER_OFFSET = 7
export const LONE_HOVER_SCALE = 1.06

export interface RingSegment {
  id: string
  /** Distance along the circle from the top, clockwise, where the dash begins. */
  start: number
  length: number
  /** Middle of the dash in degrees clockwise from the top. */
  midAngle: number
}

/** One segment for each category with bytes; empty when nothing is stored. */
export function ringSegments(categories: readonly { id: string; bytes: number }[]): RingSegment[] {
  const shown = categories.filter((c) => c.bytes > 0)
  const total = shown.reduce((sum, c) => sum + c.bytes, 0)
  if (total <= 0) return []
  const gap = shown.length > 1 ? SEGMENT_GAP : 0
  let slotStart = 0
  return shown.map((category) => {
    const slot = (category.bytes / total) * CIRCUMFERENCE
    const length = Math.max(MIN_SEGMENT, slot - gap)
    const start = slotStart + gap / 2
    slotStart += slot
    return { id: category.id, start, length, midAngle: ((start + length / 2) / CIRCUMFERENCE) * 360 }
  })
}

/** The outward move of a hovered segment along its middle angle, in chart units. */
export function hoverShift(midAngle: number, distance = HOVER_OFFSET): { dx: number; dy: number } {
  const radians = (midAngle * Math.PI) / 180
  return { dx: distance * Math.sin(radians), dy: -distance * Math.cos(radians) }
}

/** The dash pattern that draws one segment on a circle whose path starts at the top. */
export function dashFor(segment: RingSegment): { dashArray: string; dashOffset: number } {
  return { dashArray: `${segment.length} ${CIRCUMFERENCE - segment.length}`, dashOffset: -segment.start }
}
