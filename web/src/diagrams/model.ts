// The data of a diagram block: its normalised JSON (version 2) and the line-per-shape text it
// is stored as inside a "diagram" fence. Reading never fails: whatever is malformed takes its
// default, and text that is not JSON at all gives a blank diagram.

import { COLORS, MARKERS, SHAPE_KINDS, isShapeKind, type DiagramColor, type Marker, type ShapeKind } from './catalogue'

export type { DiagramColor, Marker, ShapeKind } from './catalogue'

export type Port = 'n' | 'e' | 's' | 'w'
export type Dash = 'solid' | 'dashed' | 'dotted'
export type Route = 'straight' | 'elbow' | 'curved'
export type FieldKey = '' | 'PK' | 'FK'

export interface DiagramField {
  name: string
  type: string
  key: FieldKey
}

export interface ShapeStyle {
  fill?: string
  stroke?: string
  textColor?: string
  strokeWidth?: number
  dash?: Dash
  fontSize?: number
  bold?: true
  italic?: true
  underline?: true
  align?: 'left' | 'center' | 'right'
  valign?: 'top' | 'middle' | 'bottom'
  opacity?: number
  shadow?: true
}

export interface DiagramShape {
  id: string
  kind: ShapeKind
  x: number
  y: number
  w: number
  /** Absent for entities, whose height follows their fields. */
  h?: number
  text: string
  color: DiagramColor
  style?: ShapeStyle
  rot?: number
  locked?: true
  group?: string
  fields?: DiagramField[]
}

export interface DiagramConnector {
  id: string
  from: string
  to: string
  fromPort?: Port
  toPort?: Port
  start: Marker
  end: Marker
  route: Route
  dashed: boolean
  dash?: Dash
  label: string
  startText?: string
  endText?: string
  stroke?: string
  strokeWidth?: number
  bend?: number
}

export interface Diagram {
  v: 2
  width: number
  height: number
  x?: number
  grid: boolean
  nodes: DiagramShape[]
  edges: DiagramConnector[]
}

export const PORTS: readonly Port[] = ['n', 'e', 's', 'w']
export const DASHES: readonly Dash[] = ['solid', 'dashed', 'dotted']
export const ROUTES: readonly Route[] = ['straight', 'elbow', 'curved']

export const BLOCK_LIMITS = { minWidth: 200, maxWidth: 4000, minHeight: 120, maxHeight: 3000, maxX: 2000 } as const
export const MIN_SHAPE_SIZE = 10
export const MAX_END_TEXT = 12

/** kind → default width and height (0 height: entities). */
export const SHAPE_SIZES: Readonly<Record<string, readonly [number, number]>> = Object.fromEntries(
  Object.entries(SHAPE_KINDS).map(([kind, info]) => [kind, [info.w, info.h] as const]),
)

export function blankDiagram(): Diagram {
  return { v: 2, width: 600, height: 420, grid: true, nodes: [], edges: [] }
}

/** An entity's height: a title bar and one row per field (at least one). */
export function entityHeight(fields: readonly DiagramField[] | undefined): number {
  return 28 + 22 * Math.max(1, fields?.length ?? 0) + 6
}

/** The height a shape is drawn with. */
export function shapeHeight(shape: Pick<DiagramShape, 'kind' | 'h' | 'fields'>): number {
  return shape.kind === 'entity' ? entityHeight(shape.fields) : (shape.h ?? 60)
}

/** Reads the text of a diagram fence; text that is not valid JSON gives a blank diagram. */
export function parseDiagram(text: string): Diagram {
  let raw: unknown
  try {
    raw = JSON.parse(text)
  } catch {
    return blankDiagram()
  }
  return normalizeDiagram(raw)
}

export function normalizeDiagram(raw: unknown): Diagram {
  if (!isRecord(raw)) return blankDiagram()
  const diagram: Diagram = {
    v: 2,
    width: Math.round(clamp(num(raw.width, 600), BLOCK_LIMITS.minWidth, BLOCK_LIMITS.maxWidth)),
    height: Math.round(Math.max(num(raw.height, 420), BLOCK_LIMITS.minHeight)),
    grid: raw.grid !== false,
    nodes: [],
    edges: [],
  }
  const x = num(raw.x, 0)
  if (x > 0) diagram.x = Math.round(Math.min(x, BLOCK_LIMITS.maxX))
  const usedIds = new Set<string>()
  for (const item of Array.isArray(raw.nodes) ? raw.nodes : []) {
    if (!isRecord(item)) continue
    const shape = normalizeShape(item, usedIds)
    usedIds.add(shape.id)
    diagram.nodes.push(shape)
  }
  const edgeIds = new Set<string>()
  for (const item of Array.isArray(raw.edges) ? raw.edges : []) {
    if (!isRecord(item)) continue
    const from = str(item.from)
    const to = str(item.to)
    if (!usedIds.has(from) || !usedIds.has(to)) continue
    let id = str(item.id)
    if (!id || edgeIds.has(id)) id = freshId('e', edgeIds)
    edgeIds.add(id)
    diagram.edges.push(normalizeConnector(item, id, from, to))
  }
  return diagram
}

/** The first of prefix1, prefix2, … that is not taken. */
export function freshId(prefix: string, taken: { has(id: string): boolean }): string {
  let n = 1
  while (taken.has(`${prefix}${n}`)) n++
  return `${prefix}${n}`
}

export function normalizeShape(item: Record<string, unknown>, usedIds: { has(id: string): boolean } = new Set()): DiagramShape {
  const kind: ShapeKind = isShapeKind(item.kind) ? item.kind : 'rect'
  const info = SHAPE_KINDS[kind]
  let id = str(item.id)
  if (!id || usedIds.has(id)) id = freshId('n', usedIds)
  // Keys in the order they are written.
  const shape: DiagramShape = {
    id,
    kind,
    x: num(item.x, 20),
    y: num(item.y, 20),
    w: Math.max(num(item.w, info.w), MIN_SHAPE_SIZE),
    ...(kind === 'entity' ? {} : { h: Math.max(num(item.h, info.h || 60), MIN_SHAPE_SIZE) }),
    text: str(item.text),
    color: COLORS.includes(item.color as DiagramColor) ? (item.color as DiagramColor) : 'default',
  }
  const style = normalizeStyle(item.style)
  if (style) shape.style = style
  const rot = normalizeRotation(item.rot)
  if (rot) shape.rot = rot
  if (item.locked === true) shape.locked = true
  if (typeof item.group === 'string' && item.group) shape.group = item.group
  if (kind === 'entity') {
    shape.fields = (Array.isArray(item.fields) ? item.fields : []).filter(isRecord).map((f) => ({
      name: str(f.name),
      type: str(f.type),
      key: f.key === 'PK' || f.key === 'FK' ? f.key : '',
    }))
  }
  return shape
}

function normalizeConnector(item: Record<string, unknown>, id: string, from: string, to: string): DiagramConnector {
  const edge: DiagramConnector = {
    id,
    from,
    to,
    start: MARKERS.includes(item.start as Marker) ? (item.start as Marker) : 'none',
    end: MARKERS.includes(item.end as Marker) ? (item.end as Marker) : 'arrow',
    route: ROUTES.includes(item.route as Route) ? (item.route as Route) : 'straight',
    dashed: item.dashed === true,
    label: str(item.label),
  }
  if (PORTS.includes(item.fromPort as Port)) edge.fromPort = item.fromPort as Port
  if (PORTS.includes(item.toPort as Port)) edge.toPort = item.toPort as Port
  if (DASHES.includes(item.dash as Dash)) edge.dash = item.dash as Dash
  const startText = endText(item.startText)
  if (startText) edge.startText = startText
  const finalText = endText(item.endText)
  if (finalText) edge.endText = finalText
  if (isColor(item.stroke)) edge.stroke = item.stroke
  if (typeof item.strokeWidth === 'number' && item.strokeWidth >= 0.5 && item.strokeWidth <= 12) {
    edge.strokeWidth = item.strokeWidth
  }
  if (typeof item.bend === 'number' && Number.isFinite(item.bend)) edge.bend = item.bend
  return edge
}

/** A cardinality text as stored: trimmed, at most 12 characters. */
export function endText(value: unknown): string {
  return str(value).trim().slice(0, MAX_END_TEXT)
}

export function normalizeStyle(raw: unknown): ShapeStyle | undefined {
  if (!isRecord(raw)) return undefined
  const style: ShapeStyle = {}
  for (const key of ['fill', 'stroke', 'textColor'] as const) {
    const value = raw[key]
    if (isColor(value)) style[key] = value
  }
  if (inRange(raw.strokeWidth, 0, 12)) style.strokeWidth = raw.strokeWidth
  if (DASHES.includes(raw.dash as Dash)) style.dash = raw.dash as Dash
  if (inRange(raw.fontSize, 6, 72)) style.fontSize = raw.fontSize
  for (const key of ['bold', 'italic', 'underline', 'shadow'] as const) if (raw[key] === true) style[key] = true
  if (raw.align === 'left' || raw.align === 'center' || raw.align === 'right') style.align = raw.align
  if (raw.valign === 'top' || raw.valign === 'middle' || raw.valign === 'bottom') style.valign = raw.valign
  if (inRange(raw.opacity, 0.1, 1)) style.opacity = raw.opacity
  return Object.keys(style).length ? style : undefined
}

/** Degrees in 0 ≤ rot < 360 with one decimal. */
export function normalizeRotation(raw: unknown): number {
  if (typeof raw !== 'number' || !Number.isFinite(raw)) return 0
  const turned = ((raw % 360) + 360) % 360
  const rounded = Math.round(turned * 10) / 10
  return rounded >= 360 ? 0 : rounded
}

/** A connector's line pattern: its own, else dashed or solid by its flag. */
export function connectorDash(edge: Pick<DiagramConnector, 'dash' | 'dashed'>): Dash {
  return edge.dash ?? (edge.dashed ? 'dashed' : 'solid')
}

// The keys written, in order, whichever way a shape or connector was built. Nested objects
// (style, fields) keep theirs through the same list.
const STYLE_KEYS = ['fill', 'stroke', 'textColor', 'strokeWidth', 'dash', 'fontSize', 'bold', 'italic', 'underline', 'align', 'valign', 'opacity', 'shadow']
const FIELD_KEYS = ['name', 'type', 'key']
const SHAPE_KEYS = ['id', 'kind', 'x', 'y', 'w', 'h', 'text', 'color', 'style', 'rot', 'locked', 'group', 'fields', ...STYLE_KEYS, ...FIELD_KEYS]
const ENTITY_KEYS = SHAPE_KEYS.filter((key) => key !== 'h')
const CONNECTOR_KEYS = [
  'id', 'from', 'to', 'start', 'end', 'route', 'dashed', 'label', 'fromPort', 'toPort', 'dash', 'startText', 'endText', 'stroke', 'strokeWidth', 'bend',
]

/**
 * The stored text: the block's settings and "nodes":[ on the first line, one
 * shape per line, "],"edges":[" on its own line, one connector per line, "]}".
 */
export function writeDiagram(diagram: Diagram): string {
  const head: Record<string, unknown> = { v: 2, width: Math.round(diagram.width), height: Math.round(diagram.height) }
  if (diagram.x !== undefined && diagram.x > 0) head.x = Math.round(diagram.x)
  head.grid = diagram.grid
  const headText = JSON.stringify(head).slice(0, -1)
  const shapes = diagram.nodes.map((shape) => JSON.stringify(shape, shape.kind === 'entity' ? ENTITY_KEYS : SHAPE_KEYS))
  const edges = diagram.edges.map((edge) => JSON.stringify(edge, CONNECTOR_KEYS))
  const lines = [`${headText},"nodes":[`]
  if (shapes.length) lines.push(shapes.join(',\n'))
  lines.push('],"edges":[')
  if (edges.length) lines.push(edges.join(',\n'))
  lines.push(']}')
  return lines.join('\n')
}

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v)
}

function num(v: unknown, fallback: number): number {
  return typeof v === 'number' && Number.isFinite(v) ? v : fallback
}

function str(v: unknown): string {
  return typeof v === 'string' ? v : typeof v === 'number' ? String(v) : ''
}

function inRange(v: unknown, lo: number, hi: number): v is number {
  return typeof v === 'number' && Number.isFinite(v) && v >= lo && v <= hi
}

export function clamp(v: number, lo: number, hi: number): number {
  return Math.min(Math.max(v, lo), hi)
}

const COLOR_PATTERN = /^(#[0-9a-fA-F]{3,8}|transparent|rgba?\(\s*[\d.%\s,/]+\))$/

export function isColor(v: unknown): v is string {
  return typeof v === 'string' && COLOR_PATTERN.test(v.trim())
}
