// The path of a connector between its two shapes: straight, curved or elbow, with the points
// its label, end texts and end markers sit at.

import {
  distance,
  outlinePoint,
  portDirection,
  portPoint,
  shapeBox,
  shapeCenter,
  type Point,
} from './geometry'
import type { DiagramConnector, DiagramShape, Port } from './model'

export const ELBOW_STUB = 18
const MIN_HANDLE = 40
const END_TEXT_ALONG = 16
const END_TEXT_ACROSS = 11

export interface ConnectorPath {
  /** The SVG path. */
  d: string
  /** A polyline that follows the path, for hit tests and selection rectangles. */
  points: Point[]
  start: Point
  end: Point
  /** Directions (radians) of the path's last stretch at each end, pointing into the shape. */
  startAngle: number
  endAngle: number
  label: Point
  startText: Point
  endText: Point
  /** The elbow's middle segment, which can be dragged across its axis. */
  middle?: { axis: 'x' | 'y'; a: Point; b: Point }
}

/**
 * The port an end leaves from: the given one, else the side facing the other shape's chosen
 * port or centre (the side whose direction dominates the offset, relative to the box size).
 */
export function facingPort(shape: DiagramShape, other: Point, given?: Port): Port {
  if (given) return given
  const box = shapeBox(shape)
  const c = shapeCenter(shape)
  const rot = ((shape.rot ?? 0) * Math.PI) / 180
  // The offset seen from the shape's own (upright) frame.
  const ox = other.x - c.x
  const oy = other.y - c.y
  const lx = ox * Math.cos(rot) + oy * Math.sin(rot)
  const ly = -ox * Math.sin(rot) + oy * Math.cos(rot)
  if (Math.abs(lx) / Math.max(box.w, 1) >= Math.abs(ly) / Math.max(box.h, 1)) return lx >= 0 ? 'e' : 'w'
  return ly >= 0 ? 's' : 'n'
}

export function routeConnector(edge: DiagramConnector, from: DiagramShape, to: DiagramShape): ConnectorPath {
  if (edge.route === 'curved') return curvedRoute(edge, from, to)
  if (edge.route === 'elbow') return elbowRoute(edge, from, to)
  return straightRoute(edge, from, to)
}

function endTarget(shape: DiagramShape, port: Port | undefined): Point {
  return port ? portPoint(shape, port) : shapeCenter(shape)
}

function straightRoute(edge: DiagramConnector, from: DiagramShape, to: DiagramShape): ConnectorPath {
  const fromTarget = endTarget(from, edge.fromPort)
  const toTarget = endTarget(to, edge.toPort)
  const start = edge.fromPort ? fromTarget : outlinePoint(from, toTarget)
  const end = edge.toPort ? toTarget : outlinePoint(to, fromTarget)
  return polylinePath([start, end])
}

/** Both ends' ports: given, or facing the other end. */
function chosenPorts(edge: DiagramConnector, from: DiagramShape, to: DiagramShape): [Port, Port] {
  const fromPort = facingPort(from, endTarget(to, edge.toPort), edge.fromPort)
  const toPort = facingPort(to, edge.fromPort ? portPoint(from, fromPort) : shapeCenter(from), edge.toPort)
  return [fromPort, toPort]
}

function curvedRoute(edge: DiagramConnector, from: DiagramShape, to: DiagramShape): ConnectorPath {
  const [fromPort, toPort] = chosenPorts(edge, from, to)
  const p0 = portPoint(from, fromPort)
  const p3 = portPoint(to, toPort)
  const d0 = portDirection(from, fromPort)
  const d3 = portDirection(to, toPort)
  const handle = Math.max(MIN_HANDLE, distance(p0, p3) / 2.5)
  const c1 = { x: p0.x + d0.x * handle, y: p0.y + d0.y * handle }
  const c2 = { x: p3.x + d3.x * handle, y: p3.y + d3.y * handle }
  const points = Array.from({ length: 25 }, (_, i) => cubicAt(p0, c1, c2, p3, i / 24))
  return {
    d: `M${fmt(p0)} C${fmt(c1)} ${fmt(c2)} ${fmt(p3)}`,
    points,
    start: p0,
    end: p3,
    startAngle: Math.atan2(p0.y - c1.y, p0.x - c1.x),
    endAngle: Math.atan2(p3.y - c2.y, p3.x - c2.x),
    label: cubicAt(p0, c1, c2, p3, 0.5),
    startText: besideEnd(p0, c1),
    endText: besideEnd(p3, c2),
  }
}

/** The points of an elbow: stubs out of both ports, joined by one bend or one corner. */
export function elbowPoints(p0: Point, d0: Point, p3: Point, d3: Point, bend?: number): { points: Point[]; middleAxis?: 'x' | 'y' } {
  const s0 = { x: p0.x + d0.x * ELBOW_STUB, y: p0.y + d0.y * ELBOW_STUB }
  const s3 = { x: p3.x + d3.x * ELBOW_STUB, y: p3.y + d3.y * ELBOW_STUB }
  const horizontal0 = d0.x !== 0
  const horizontal3 = d3.x !== 0
  let raw: Point[]
  let middleAxis: 'x' | 'y' | undefined
  if (horizontal0 && horizontal3) {
    const x = bend ?? (s0.x + s3.x) / 2
    raw = [p0, s0, { x, y: s0.y }, { x, y: s3.y }, s3, p3]
    middleAxis = 'x'
  } else if (!horizontal0 && !horizontal3) {
    const y = bend ?? (s0.y + s3.y) / 2
    raw = [p0, s0, { x: s0.x, y }, { x: s3.x, y }, s3, p3]
    middleAxis = 'y'
  } else if (horizontal0) {
    raw = [p0, s0, { x: s3.x, y: s0.y }, s3, p3]
  } else {
    raw = [p0, s0, { x: s0.x, y: s3.y }, s3, p3]
  }
  return { points: simplify(raw), middleAxis }
}

/** Drops points closer than 0.5 to the previous one and middle points on a straight line. */
export function simplify(points: readonly Point[]): Point[] {
  const close: Point[] = []
  for (const p of points) {
    const last = close[close.length - 1]
    if (!last || distance(last, p) >= 0.5) close.push(p)
  }
  if (close.length < 3) return close
  const kept: Point[] = [close[0]]
  for (let i = 1; i < close.length - 1; i++) {
    const a = kept[kept.length - 1]
    const b = close[i]
    const c = close[i + 1]
    const cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x)
    if (Math.abs(cross) > 1e-6) kept.push(b)
  }
  kept.push(close[close.length - 1])
  return kept
}

function elbowRoute(edge: DiagramConnector, from: DiagramShape, to: DiagramShape): ConnectorPath {
  const [fromPort, toPort] = chosenPorts(edge, from, to)
  const p0 = portPoint(from, fromPort)
  const p3 = portPoint(to, toPort)
  const { points, middleAxis } = elbowPoints(p0, portDirection(from, fromPort), p3, portDirection(to, toPort), edge.bend)
  const path = polylinePath(points)
  if (middleAxis) {
    const middle = middleSegment(points, middleAxis)
    if (middle) path.middle = { axis: middleAxis, ...middle }
  }
  return path
}

/** The longest segment that runs across the bend's axis (vertical for x, horizontal for y). */
function middleSegment(points: readonly Point[], axis: 'x' | 'y'): { a: Point; b: Point } | null {
  let best: { a: Point; b: Point } | null = null
  let bestLength = -1
  for (let i = 2; i < points.length - 1; i++) {
    const a = points[i - 1]
    const b = points[i]
    const along = axis === 'x' ? Math.abs(a.x - b.x) < 1e-6 : Math.abs(a.y - b.y) < 1e-6
    if (along && distance(a, b) > bestLength) {
      best = { a, b }
      bestLength = distance(a, b)
    }
  }
  return best
}

function polylinePath(points: Point[]): ConnectorPath {
  const start = points[0]
  const end = points[points.length - 1]
  const second = points[1] ?? end
  const beforeLast = points[points.length - 2] ?? start
  return {
    d: points.map((p, i) => `${i ? 'L' : 'M'}${fmt(p)}`).join(' '),
    points,
    start,
    end,
    startAngle: Math.atan2(start.y - second.y, start.x - second.x),
    endAngle: Math.atan2(end.y - beforeLast.y, end.x - beforeLast.x),
    label: pointAlong(points, 0.5),
    startText: besideEnd(start, second),
    endText: besideEnd(end, beforeLast),
  }
}

/** The point at a fraction of a polyline's length. */
export function pointAlong(points: readonly Point[], fraction: number): Point {
  if (points.length === 1) return points[0]
  let total = 0
  for (let i = 1; i < points.length; i++) total += distance(points[i - 1], points[i])
  let left = total * fraction
  for (let i = 1; i < points.length; i++) {
    const length = distance(points[i - 1], points[i])
    if (left <= length && length > 0) {
      const t = left / length
      return { x: points[i - 1].x + (points[i].x - points[i - 1].x) * t, y: points[i - 1].y + (points[i].y - points[i - 1].y) * t }
    }
    left -= length
  }
  return points[points.length - 1]
}

/** A text beside an end: a little way along the line, a little to its side. */
function besideEnd(end: Point, toward: Point): Point {
  const length = distance(end, toward) || 1
  const ux = (toward.x - end.x) / length
  const uy = (toward.y - end.y) / length
  // The side is chosen so the text sits above a level line and right of an upright one.
  let nx = uy
  let ny = -ux
  if (ny > 0 || (ny === 0 && nx < 0)) {
    nx = -nx
    ny = -ny
  }
  return { x: end.x + ux * END_TEXT_ALONG + nx * END_TEXT_ACROSS, y: end.y + uy * END_TEXT_ALONG + ny * END_TEXT_ACROSS }
}

export function cubicAt(p0: Point, c1: Point, c2: Point, p3: Point, t: number): Point {
  const u = 1 - t
  const a = u * u * u
  const b = 3 * u * u * t
  const c = 3 * u * t * t
  const d = t * t * t
  return { x: a * p0.x + b * c1.x + c * c2.x + d * p3.x, y: a * p0.y + b * c1.y + c * c2.y + d * p3.y }
}

function fmt(p: Point): string {
  return `${round(p.x)} ${round(p.y)}`
}

function round(n: number): number {
  return Math.round(n * 100) / 100
}
