// The end markers of connectors, drawn as path pieces at the end point, pointing into the shape.

import type { Point } from './geometry'
import type { Marker } from './model'

export interface MarkerPart {
  d: string
  /** "line": filled with the line's colour; "canvas": hollow (the canvas colour hides the line); "none": strokes only. */
  fill: 'line' | 'canvas' | 'none'
}

/** The parts of a marker whose tip is at `tip`, the line arriving at `angle` (radians). */
export function markerParts(marker: Marker, tip: Point, angle: number, strokeWidth = 1.5): MarkerPart[] {
  const k = Math.min(2, Math.max(1, 1 + (strokeWidth - 1.5) * 0.2))
  const ux = Math.cos(angle)
  const uy = Math.sin(angle)
  // A point `back` units behind the tip along the line and `side` units across it.
  const at = (back: number, side: number) => {
    const x = tip.x - ux * back * k - uy * side * k
    const y = tip.y - uy * back * k + ux * side * k
    return `${Math.round(x * 100) / 100} ${Math.round(y * 100) / 100}`
  }
  const circle = (back: number, r: number) => {
    const rr = Math.round(r * k * 100) / 100
    return `M${at(back - r, 0)} A${rr} ${rr} 0 1 0 ${at(back + r, 0)} A${rr} ${rr} 0 1 0 ${at(back - r, 0)} Z`
  }
  const arrow = `M${at(0, 0)} L${at(12, 5)} L${at(12, -5)} Z`
  const foot = `M${at(0, -7)} L${at(12, 0)} L${at(0, 7)} M${at(0, 0)} L${at(12, 0)}`
  const bar = (back: number) => `M${at(back, -7)} L${at(back, 7)}`
  switch (marker) {
    case 'arrow':
      return [{ d: arrow, fill: 'line' }]
    case 'open':
      return [{ d: `M${at(12, 6)} L${at(0, 0)} L${at(12, -6)}`, fill: 'none' }]
    case 'diamond':
    case 'hollowDiamond':
      return [{ d: `M${at(0, 0)} L${at(8, 5)} L${at(16, 0)} L${at(8, -5)} Z`, fill: marker === 'diamond' ? 'line' : 'canvas' }]
    case 'circle':
      return [{ d: circle(6, 5), fill: 'canvas' }]
    case 'dot':
      return [{ d: circle(4.5, 4), fill: 'line' }]
    case 'one':
      return [{ d: bar(10), fill: 'none' }]
    case 'many':
      return [{ d: foot, fill: 'none' }]
    case 'oneMany':
      return [{ d: `${foot} ${bar(17)}`, fill: 'none' }]
    case 'zeroMany':
      return [{ d: foot, fill: 'none' }, { d: circle(19, 4.5), fill: 'canvas' }]
    case 'zeroOne':
      return [{ d: bar(9), fill: 'none' }, { d: circle(19, 4.5), fill: 'canvas' }]
    case 'circleArrow':
      return [{ d: arrow, fill: 'line' }, { d: circle(18, 5), fill: 'canvas' }]
    case 'triangle':
      return [{ d: `M${at(0, 0)} L${at(14, 8)} L${at(14, -8)} Z`, fill: 'canvas' }]
    default:
      return []
  }
}
