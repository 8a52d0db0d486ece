// Points, boxes and rotation: where a shape's ports and outline lie, and what a selection
// rectangle touches.

import { shapeHeight, type DiagramShape, type Port } from './model'

export interface Point {
  x: number
  y: number
}

export interface Box {
  x: number
  y: number
  w: number
  h: number
}

/** An actor's name is written below its figure; selecting by rectangle counts it in. */
export const ACTOR_LABEL_HEIGHT = 24

export function shapeBox(shape: DiagramShape): Box {
  return { x: shape.x, y: shape.y, w: shape.w, h: shapeHeight(shape) }
}

export function boxCenter(box: Box): Point {
  return { x: box.x + box.w / 2, y: box.y + box.h / 2 }
}

export function shapeCenter(shape: DiagramShape): Point {
  return boxCenter(shapeBox(shape))
}

export function rotatePoint(p: Point, c: Point, degrees: number): Point {
  if (!degrees) return p
  const a = (degrees * Math.PI) / 180
  const cos = Math.cos(a)
  const sin = Math.sin(a)
  const dx = p.x - c.x
  const dy = p.y - c.y
  return { x: c.x + dx * cos - dy * sin, y: c.y + dx * sin + dy * cos }
}

export function boxCorners(box: Box): Point[] {
  return [
    { x: box.x, y: box.y },
    { x: box.x + box.w, y: box.y },
    { x: box.x + box.w, y: box.y + box.h },
    { x: box.x, y: box.y + box.h },
  ]
}

/** The four corners of a box turned about its centre. */
export function rotatedCorners(box: Box, degrees: number): Point[] {
  const c = boxCenter(box)
  return boxCorners(box).map((p) => rotatePoint(p, c, degrees))
}

export function pointsBounds(points: readonly Point[]): Box {
  let minX = Infinity
  let minY = Infinity
  let maxX = -Infinity
  let maxY = -Infinity
  for (const p of points) {
    minX = Math.min(minX, p.x)
    minY = Math.min(minY, p.y)
    maxX = Math.max(maxX, p.x)
    maxY = Math.max(maxY, p.y)
  }
  return { x: minX, y: minY, w: maxX - minX, h: maxY - minY }
}

/** The upright box around a shape as drawn (turned, and an actor with its name). */
export function shapeBounds(shape: DiagramShape): Box {
  const box = shapeBox(shape)
  if (shape.kind === 'actor') box.h += ACTOR_LABEL_HEIGHT
  if (!shape.rot) return box
  // An actor turns about its figure's centre, not about the figure and its name.
  const c = shapeCenter(shape)
  return pointsBounds(boxCorners(box).map((p) => rotatePoint(p, c, shape.rot ?? 0)))
}

export function unionBoxes(boxes: readonly Box[]): Box | null {
  if (boxes.length === 0) return null
  return pointsBounds(boxes.flatMap((b) => [{ x: b.x, y: b.y }, { x: b.x + b.w, y: b.y + b.h }]))
}

export function shapesBounds(shapes: readonly DiagramShape[]): Box | null {
  return unionBoxes(shapes.map(shapeBounds))
}

export function inflate(box: Box, margin: number): Box {
  return { x: box.x - margin, y: box.y - margin, w: box.w + 2 * margin, h: box.h + 2 * margin }
}

export function boxContains(outer: Box, p: Point): boolean {
  return p.x >= outer.x && p.x <= outer.x + outer.w && p.y >= outer.y && p.y <= outer.y + outer.h
}

export function boxInside(inner: Box, outer: Box): boolean {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w && inner.y + inner.h <= outer.y + outer.h
}

export function distance(a: Point, b: Point): number {
  return Math.hypot(a.x - b.x, a.y - b.y)
}

// ---- ports ----

const PORT_VECTORS: Record<Port, Point> = { n: { x: 0, y: -1 }, e: { x: 1, y: 0 }, s: { x: 0, y: 1 }, w: { x: -1, y: 0 } }

/** A port before the shape is turned: the middle of a side, with a few exceptions. */
function uprightPort(shape: DiagramShape, port: Port): Point {
  const { x, y, w, h } = shapeBox(shape)
  const midY = y + h / 2
  if (port === 'n') return { x: x + w / 2, y }
  if (port === 's') return { x: x + w / 2, y: y + h }
  const east = port === 'e'
  switch (shape.kind) {
    case 'triangle':
      return { x: x + (east ? 0.75 : 0.25) * w, y: midY }
    case 'parallelogram':
    case 'trapezoid': {
      const inset = Math.min(20, w / 4) / 2
      return { x: east ? x + w - inset : x + inset, y: midY }
    }
    default:
      return { x: east ? x + w : x, y: midY }
  }
}

export function portPoint(shape: DiagramShape, port: Port): Point {
  return rotatePoint(uprightPort(shape, port), shapeCenter(shape), shape.rot ?? 0)
}

/** The port's outward direction: the turned side's, snapped to the nearest axis. */
export function portDirection(shape: DiagramShape, port: Port): Point {
  return snapToAxis(rotatePoint(PORT_VECTORS[port], { x: 0, y: 0 }, shape.rot ?? 0))
}

export function snapToAxis(v: Point): Point {
  if (Math.abs(v.x) >= Math.abs(v.y)) return { x: Math.sign(v.x) || 1, y: 0 }
  return { x: 0, y: Math.sign(v.y) }
}

/** The side of a shape a direction points out of. */
export function sideOf(direction: Point): Port {
  const v = snapToAxis(direction)
  if (v.x > 0) return 'e'
  if (v.x < 0) return 'w'
  return v.y < 0 ? 'n' : 's'
}

export const OPPOSITE_PORT: Record<Port, Port> = { n: 's', s: 'n', e: 'w', w: 'e' }

/** The port nearest to a point. */
export function nearestPort(shape: DiagramShape, p: Point): Port {
  let best: Port = 'n'
  let bestDistance = Infinity
  for (const port of ['n', 'e', 's', 'w'] as const) {
    const d = distance(portPoint(shape, port), p)
    if (d < bestDistance) {
      best = port
      bestDistance = d
    }
  }
  return best
}

// ---- outlines ----

type OutlineForm = 'ellipse' | 'rhombus' | 'box'

function outlineForm(shape: DiagramShape): OutlineForm {
  if (shape.kind === 'ellipse' || shape.kind === 'circle' || shape.kind === 'cloud') return 'ellipse'
  if (shape.kind === 'diamond') return 'rhombus'
  return 'box'
}

/** Where the line from the shape's centre toward a point leaves its outline. */
export function outlinePoint(shape: DiagramShape, toward: Point): Point {
  const c = shapeCenter(shape)
  const rot = shape.rot ?? 0
  const local = rotatePoint(toward, c, -rot)
  const dx = local.x - c.x
  const dy = local.y - c.y
  if (Math.abs(dx) < 1e-9 && Math.abs(dy) < 1e-9) return c
  const a = shape.w / 2
  const b = shapeHeight(shape) / 2
  let t: number
  switch (outlineForm(shape)) {
    case 'ellipse':
      t = 1 / Math.sqrt((dx / a) ** 2 + (dy / b) ** 2)
      break
    case 'rhombus':
      t = 1 / (Math.abs(dx) / a + Math.abs(dy) / b)
      break
    default:
      t = 1 / Math.max(Math.abs(dx) / a, Math.abs(dy) / b)
  }
  return rotatePoint({ x: c.x + dx * t, y: c.y + dy * t }, c, rot)
}

// ---- rectangles ----

/** Whether a convex polygon and an upright rectangle share any point (separating axes). */
export function polygonTouchesBox(polygon: readonly Point[], box: Box): boolean {
  const rect = boxCorners(box)
  const axes: Point[] = [{ x: 1, y: 0 }, { x: 0, y: 1 }]
  for (let i = 0; i < polygon.length; i++) {
    const a = polygon[i]
    const b = polygon[(i + 1) % polygon.length]
    axes.push({ x: -(b.y - a.y), y: b.x - a.x })
  }
  for (const axis of axes) {
    if (axis.x === 0 && axis.y === 0) continue
    const [minA, maxA] = project(polygon, axis)
    const [minB, maxB] = project(rect, axis)
    if (maxA < minB || maxB < minA) return false
  }
  return true
}

function project(points: readonly Point[], axis: Point): [number, number] {
  let min = Infinity
  let max = -Infinity
  for (const p of points) {
    const d = p.x * axis.x + p.y * axis.y
    min = Math.min(min, d)
    max = Math.max(max, d)
  }
  return [min, max]
}

/** Whether any segment of a polyline touches an upright rectangle. */
export function polylineTouchesBox(points: readonly Point[], box: Box): boolean {
  if (points.some((p) => boxContains(box, p))) return true
  for (let i = 1; i < points.length; i++) {
    if (polygonTouchesBox([points[i - 1], points[i]], box)) return true
  }
  return false
}

/** The box spanned by two corner points, whichever way the drag went. */
export function boxFromPoints(a: Point, b: Point): Box {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), w: Math.abs(a.x - b.x), h: Math.abs(a.y - b.y) }
}
