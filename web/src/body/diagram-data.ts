// The data of a diagram block: its normalised JSON (version 2) and the
// line-per-shape text it is stored as inside a "diagram" fence.

export type DiagramColor = 'default' | 'blue' | 'green' | 'amber' | 'rose' | 'violet' | 'slate'

export interface DiagramField {
  name: string
  type: string
  key: '' | 'PK' | 'FK'
}

export type DiagramStyle = Record<string, string | number | boolean>

export interface DiagramShape {
  id: string
  kind: string
  x: number
  y: number
  w: number
  h?: number
  text?: string
  color?: DiagramColor
  style?: DiagramStyle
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
  start: string
  end: string
  route: 'straight' | 'elbow' | 'curved'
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

type Port = 'n' | 'e' | 's' | 'w'
type Dash = 'solid' | 'dashed' | 'dotted'

/** kind → default width and height (0 height: entities, whose height follows their fields). */
export const SHAPE_SIZES: Readonly<Record<string, readonly [number, number]>> = {
  rect: [120, 60],
  rounded: [120, 60],
  ellipse: [120, 80],
  circle: [80, 80],
  diamond: [100, 100],
  triangle: [90, 80],
  hexagon: [120, 70],
  parallelogram: [130, 60],
  trapezoid: [120, 60],
  star: [90, 90],
  cloud: [140, 90],
  callout: [130, 80],
  pentagon: [100, 90],
  octagon: [90, 90],
  cube: [100, 90],
  arrow: [130, 70],
  cross: [80, 80],
  sticky: [120, 110],
  actor: [40, 80],
  container: [240, 160],
  text: [100, 30],
  process: [130, 60],
  cylinder: [90, 90],
  document: [120, 70],
  note: [120, 80],
  manualInput: [120, 60],
  delay: [110, 60],
  entity: [180, 0],
  weakEntity: [130, 60],
}

const COLORS: readonly DiagramColor[] = ['default', 'blue', 'green', 'amber', 'rose', 'violet', 'slate']
const MARKERS = [
  'none', 'arrow', 'open', 'diamond', 'circle', 'one', 'many', 'zeroOne', 'oneMany', 'zeroMany',
  'dot', 'circleArrow', 'hollowDiamond', 'triangle',
]
const PORTS: readonly Port[] = ['n', 'e', 's', 'w']
const DASHES: readonly Dash[] = ['solid', 'dashed', 'dotted']
const ROUTES = ['straight', 'elbow', 'curved'] as const

export function blankDiagram(): Diagram {
  return { v: 2, width: 600, height: 420, grid: true, nodes: [], edges: [] }
}

/** An entity's height: a title bar and one row per field (at least one). */
export function entityHeight(fields: readonly DiagramField[] | undefined): number {
  return 28 + 22 * Math.max(1, fields?.length ?? 0) + 6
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
    width: Math.round(clamp(num(raw.width, 600), 200, 4000)),
    height: Math.round(Math.max(num(raw.height, 420), 120)),
    grid: raw.grid !== false,
    nodes: [],
    edges: [],
  }
  const x = num(raw.x, 0)
  if (x > 0) diagram.x = Math.round(Math.min(x, 2000))
  const usedIds = new Set<string>()
  for (const item of Array.isArray(raw.nodes) ? raw.nodes : []) {
    if (!isRecord(item)) continue
    const shape = normalizeShape(item, usedIds)
    usedIds.add(shape.id)
    diagram.nodes.push(shape)
  }
  let counter = 0
  for (const item of Array.isArray(raw.edges) ? raw.edges : []) {
    if (!isRecord(item)) continue
    const from = str(item.from)
    const to = str(item.to)
    if (!usedIds.has(from) || !usedIds.has(to)) continue
    let id = str(item.id)
    if (!id) {
      do id = `e${++counter}`
      while (diagram.edges.some((e) => e.id === id))
    }
    diagram.edges.push(normalizeConnector(item, id, from, to))
  }
  return diagram
}

function normalizeShape(item: Record<string, unknown>, usedIds: Set<string>): DiagramShape {
  const kind = typeof item.kind === 'string' && item.kind in SHAPE_SIZES ? item.kind : 'rect'
  const [dw, dh] = SHAPE_SIZES[kind]
  let id = str(item.id)
  if (!id || usedIds.has(id)) {
    let n = usedIds.size + 1
    while (usedIds.has(`n${n}`)) n++
    id = `n${n}`
  }
  const shape: DiagramShape = { id, kind, x: num(item.x, 20), y: num(item.y, 20), w: Math.max(num(item.w, dw), 10) }
  if (kind !== 'entity') shape.h = Math.max(num(item.h, dh || 60), 10)
  shape.text = str(item.text)
  shape.color = COLORS.includes(item.color as DiagramColor) ? (item.color as DiagramColor) : 'default'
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
    start: MARKERS.includes(item.start as string) ? (item.start as string) : 'none',
    end: MARKERS.includes(item.end as string) ? (item.end as string) : 'arrow',
    route: ROUTES.includes(item.route as (typeof ROUTES)[number]) ? (item.route as DiagramConnector['route']) : 'straight',
    dashed: item.dashed === true,
    label: str(item.label),
  }
  if (PORTS.includes(item.fromPort as Port)) edge.fromPort = item.fromPort as Port
  if (PORTS.includes(item.toPort as Port)) edge.toPort = item.toPort as Port
  if (DASHES.includes(item.dash as Dash)) edge.dash = item.dash as Dash
  const startText = str(item.startText).trim().slice(0, 12)
  if (startText) edge.startText = startText
  const endText = str(item.endText).trim().slice(0, 12)
  if (endText) edge.endText = endText
  if (isColor(item.stroke)) edge.stroke = item.stroke
  if (typeof item.strokeWidth === 'number' && item.strokeWidth >= 0.5 && item.strokeWidth <= 12) {
    edge.strokeWidth = item.strokeWidth
  }
  if (typeof item.bend === 'number' && Number.isFinite(item.bend)) edge.bend = item.bend
  return edge
}

function normalizeStyle(raw: unknown): DiagramStyle | undefined {
  if (!isRecord(raw)) return undefined
  const style: DiagramStyle = {}
  for (const key of ['fill', 'stroke', 'textColor'] as const) if (isColor(raw[key])) style[key] = raw[key]
  const inRange = (v: unknown, lo: number, hi: number): v is number =>
    typeof v === 'number' && Number.isFinite(v) && v >= lo && v <= hi
  if (inRange(raw.strokeWidth, 0, 12)) style.strokeWidth = raw.strokeWidth
  if (DASHES.includes(raw.dash as Dash)) style.dash = raw.dash as Dash
  if (inRange(raw.fontSize, 6, 72)) style.fontSize = raw.fontSize
  for (const key of ['bold', 'italic', 'underline', 'shadow'] as const) if (raw[key] === true) style[key] = true
  if (raw.align === 'left' || raw.align === 'center' || raw.align === 'right') style.align = raw.align
  if (raw.valign === 'top' || raw.valign === 'middle' || raw.valign === 'bottom') style.valign = raw.valign
  if (inRange(raw.opacity, 0.1, 1)) style.opacity = raw.opacity
  return Object.keys(style).length ? style : undefined
}

function normalizeRotation(raw: unknown): number {
  if (typeof raw !== 'number' || !Number.isFinite(raw)) return 0
  const turned = ((raw % 360) + 360) % 360
  const rounded = Math.round(turned * 10) / 10
  return rounded >= 360 ? 0 : rounded
}

/**
 * The stored text: the block's settings and "nodes":[ on the first line, one
 * shape per line, "],"edges":[" on its own line, one connector per line, "]}".
 */
export function writeDiagram(diagram: Diagram): string {
  const head: Record<string, unknown> = { v: 2, width: Math.round(diagram.width), height: Math.round(diagram.height) }
  if (diagram.x !== undefined && diagram.x > 0) head.x = Math.round(diagram.x)
  head.grid = diagram.grid
  const headText = JSON.stringify(head).slice(0, -1)
  const shapes = diagram.nodes.map((shape) => {
    if (shape.kind !== 'entity') return JSON.stringify(shape)
    const { h: _omitted, ...rest } = shape
    return JSON.stringify(rest)
  })
  const edges = diagram.edges.map((edge) => JSON.stringify(edge))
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

function clamp(v: number, lo: number, hi: number): number {
  return Math.min(Math.max(v, lo), hi)
}

const COLOR_PATTERN = /^(#[0-9a-fA-F]{3,8}|transparent|rgba?\(\s*[\d.%\s,/]+\))$/

function isColor(v: unknown): v is string {
  return typeof v === 'string' && COLOR_PATTERN.test(v.trim())
}
