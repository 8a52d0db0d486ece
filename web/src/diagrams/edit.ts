// The changes the editor makes to a diagram, as pure functions from one diagram to the next.
// Locked shapes are never moved, turned, resized or deleted.

import { SHAPE_KINDS, type Marker, type PaletteItem, type RelationshipPair } from './catalogue'
import {
  ACTOR_LABEL_HEIGHT,
  boxCenter,
  boxCorners,
  boxInside,
  polygonTouchesBox,
  polylineTouchesBox,
  distance,
  OPPOSITE_PORT,
  rotatePoint,
  shapeBounds,
  shapeBox,
  shapeCenter,
  shapesBounds,
  type Box,
  type Point,
} from './geometry'
import { snap } from './layout'
import {
  MIN_SHAPE_SIZE,
  endText,
  freshId,
  normalizeRotation,
  shapeHeight,
  type Diagram,
  type DiagramConnector,
  type DiagramShape,
  type Port,
  type Route,
  type ShapeKind,
  type ShapeStyle,
} from './model'
import { routeConnector } from './routing'

export interface Selection {
  shapes: readonly string[]
  edges: readonly string[]
}

export const EMPTY_SELECTION: Selection = { shapes: [], edges: [] }

export const PASTE_OFFSET = 20
export const COPY_GAP = 60
const STACK_STEP = 20
const STACK_TRIES = 12
const STACK_NEAR = 6

// ---- ids and lookups ----

function idSet(diagram: Diagram, which: 'nodes' | 'edges'): Set<string> {
  return new Set(diagram[which].map((item) => item.id))
}

export function shapeById(diagram: Diagram, id: string): DiagramShape | undefined {
  return diagram.nodes.find((s) => s.id === id)
}

function mapShapes(diagram: Diagram, ids: Iterable<string>, change: (s: DiagramShape) => DiagramShape): Diagram {
  const chosen = new Set(ids)
  return { ...diagram, nodes: diagram.nodes.map((s) => (chosen.has(s.id) ? change(s) : s)) }
}

function mapEdges(diagram: Diagram, ids: Iterable<string>, change: (e: DiagramConnector) => DiagramConnector): Diagram {
  const chosen = new Set(ids)
  return { ...diagram, edges: diagram.edges.map((e) => (chosen.has(e.id) ? change(e) : e)) }
}

export function updateShapes(diagram: Diagram, ids: Iterable<string>, patch: Partial<DiagramShape>): Diagram {
  return mapShapes(diagram, ids, (s) => ({ ...s, ...patch }))
}

export function updateEdges(diagram: Diagram, ids: Iterable<string>, patch: Partial<DiagramConnector>): Diagram {
  return mapEdges(diagram, ids, (e) => dropUndefined({ ...e, ...patch }))
}

/** Sets (or, for undefined, removes) style fields of shapes; an emptied style disappears. */
export function updateStyle(diagram: Diagram, ids: Iterable<string>, patch: Partial<Record<keyof ShapeStyle, unknown>>): Diagram {
  return mapShapes(diagram, ids, (s) => {
    const style = dropUndefined({ ...s.style, ...patch } as ShapeStyle)
    const { style: _old, ...rest } = s
    return Object.keys(style).length ? { ...rest, style } : rest
  })
}

function dropUndefined<T extends object>(value: T): T {
  for (const key of Object.keys(value) as (keyof T)[]) if (value[key] === undefined) delete value[key]
  return value
}

/** Shapes that share a group with any of the given ones join them. */
export function withGroups(diagram: Diagram, ids: readonly string[]): string[] {
  const groups = new Set(diagram.nodes.filter((s) => ids.includes(s.id) && s.group).map((s) => s.group))
  if (groups.size === 0) return [...ids]
  const all = new Set(ids)
  for (const s of diagram.nodes) if (s.group && groups.has(s.group)) all.add(s.id)
  return diagram.nodes.filter((s) => all.has(s.id)).map((s) => s.id)
}

// ---- adding ----

/** A new shape from a palette entry, centred on a point. */
export function shapeFromPalette(item: PaletteItem, center: Point, id: string, grid: boolean): DiagramShape {
  const info = SHAPE_KINDS[item.kind]
  const w = item.w ?? info.w
  const shape: DiagramShape = { id, kind: item.kind, x: 0, y: 0, w, text: item.text ?? info.text, color: item.color ?? 'default' }
  if (item.kind === 'entity') shape.fields = (item.fields ?? [{ key: 'PK', name: 'id', type: 'int' }]).map((f) => ({ ...f }))
  else shape.h = item.h ?? info.h
  const h = shapeHeight(shape)
  shape.x = snap(center.x - w / 2, grid)
  shape.y = snap(center.y - h / 2, grid)
  return shape
}

/**
 * Adds a shape centred on a point. A click in the palette passes `avoidStacking`: the shape
 * moves 20 units down and right (up to 12 times) while another shape's centre lies within 6
 * units of its own.
 */
export function addShape(diagram: Diagram, item: PaletteItem, center: Point, avoidStacking = false): { diagram: Diagram; id: string } {
  const id = freshId('n', idSet(diagram, 'nodes'))
  let shape = shapeFromPalette(item, center, id, diagram.grid)
  if (avoidStacking) {
    for (let i = 0; i < STACK_TRIES; i++) {
      const c = shapeCenter(shape)
      if (!diagram.nodes.some((other) => distance(shapeCenter(other), c) <= STACK_NEAR)) break
      shape = { ...shape, x: shape.x + STACK_STEP, y: shape.y + STACK_STEP }
    }
  }
  return { diagram: { ...diagram, nodes: [...diagram.nodes, shape] }, id }
}

export function newConnector(diagram: Diagram, from: string, to: string, route: Route, ports: { fromPort?: Port; toPort?: Port } = {}): DiagramConnector {
  return dropUndefined({
    id: freshId('e', idSet(diagram, 'edges')),
    from,
    to,
    fromPort: ports.fromPort,
    toPort: ports.toPort,
    start: 'none' as Marker,
    end: 'arrow' as Marker,
    route,
    dashed: false,
    label: '',
  })
}

export function connect(diagram: Diagram, from: string, to: string, route: Route, ports: { fromPort?: Port; toPort?: Port } = {}): { diagram: Diagram; id: string | null } {
  if (from === to || !shapeById(diagram, from) || !shapeById(diagram, to)) return { diagram, id: null }
  const edge = newConnector(diagram, from, to, route, ports)
  return { diagram: { ...diagram, edges: [...diagram.edges, edge] }, id: edge.id }
}

/**
 * A copy of a shape 60 units beyond one of its sides, joined to it by a connector. The copy
 * keeps the kind, size, colour and style; an entity copy is a fresh "Entity" with an id field.
 */
export function addConnectedCopy(diagram: Diagram, sourceId: string, side: Port, route: Route): { diagram: Diagram; id: string } | null {
  const source = shapeById(diagram, sourceId)
  if (!source) return null
  const id = freshId('n', idSet(diagram, 'nodes'))
  const box = shapeBox(source)
  const offset = {
    n: { x: 0, y: -(box.h + COPY_GAP) },
    s: { x: 0, y: box.h + COPY_GAP },
    e: { x: box.w + COPY_GAP, y: 0 },
    w: { x: -(box.w + COPY_GAP), y: 0 },
  }[side]
  const copy: DiagramShape = { id, kind: source.kind, x: source.x + offset.x, y: source.y + offset.y, w: source.w, text: SHAPE_KINDS[source.kind].text, color: source.color }
  if (source.h !== undefined) copy.h = source.h
  if (source.style) copy.style = { ...source.style }
  if (source.kind === 'entity') {
    copy.text = 'Entity'
    copy.fields = [{ key: 'PK', name: 'id', type: 'int' }]
  }
  const withCopy = { ...diagram, nodes: [...diagram.nodes, copy] }
  const joined = connect(withCopy, sourceId, id, route, { fromPort: side, toPort: OPPOSITE_PORT[side] })
  return { diagram: joined.diagram, id }
}

/** Moves one end of a connector onto another shape (its port, if one is given). */
export function reconnect(diagram: Diagram, edgeId: string, end: 'from' | 'to', shapeId: string, port?: Port): Diagram {
  const edge = diagram.edges.find((e) => e.id === edgeId)
  if (!edge || !shapeById(diagram, shapeId)) return diagram
  const other = end === 'from' ? edge.to : edge.from
  if (other === shapeId) return diagram
  const portKey = end === 'from' ? 'fromPort' : 'toPort'
  const { bend: _bend, ...rest } = edge
  return mapEdges(diagram, [edgeId], () => dropUndefined({ ...rest, [end]: shapeId, [portKey]: port }))
}

// ---- removing ----

/** Deletes the selection: locked shapes stay; connectors of deleted shapes go too. */
export function deleteSelection(diagram: Diagram, selection: Selection): Diagram {
  const gone = new Set(selection.shapes.filter((id) => !shapeById(diagram, id)?.locked))
  const goneEdges = new Set(selection.edges)
  return {
    ...diagram,
    nodes: diagram.nodes.filter((s) => !gone.has(s.id)),
    edges: diagram.edges.filter((e) => !goneEdges.has(e.id) && !gone.has(e.from) && !gone.has(e.to)),
  }
}

// ---- clipboard ----

export interface Clip {
  nodes: DiagramShape[]
  edges: DiagramConnector[]
}

/** The selected shapes and every connector among them (and selected connectors between them). */
export function copySelection(diagram: Diagram, selection: Selection): Clip | null {
  const ids = new Set(selection.shapes)
  const nodes = diagram.nodes.filter((s) => ids.has(s.id))
  if (nodes.length === 0) return null
  const edges = diagram.edges.filter((e) => ids.has(e.from) && ids.has(e.to))
  return structuredClone({ nodes, edges })
}

/** Adds a clip moved by an offset, with new ids for shapes, connectors and groups. */
export function pasteClip(diagram: Diagram, clip: Clip, offset: Point): { diagram: Diagram; selection: Selection } {
  const nodeIds = idSet(diagram, 'nodes')
  const edgeIds = idSet(diagram, 'edges')
  const groupIds = new Set(diagram.nodes.map((s) => s.group).filter((g): g is string => !!g))
  const newId = new Map<string, string>()
  const newGroup = new Map<string, string>()
  const nodes = clip.nodes.map((s) => {
    const id = freshId('n', nodeIds)
    nodeIds.add(id)
    newId.set(s.id, id)
    const copy: DiagramShape = structuredClone({ ...s, id, x: s.x + offset.x, y: s.y + offset.y })
    if (s.group) {
      if (!newGroup.has(s.group)) {
        const g = freshId('g', groupIds)
        groupIds.add(g)
        newGroup.set(s.group, g)
      }
      copy.group = newGroup.get(s.group)
    }
    return copy
  })
  const edges = clip.edges
    .filter((e) => newId.has(e.from) && newId.has(e.to))
    .map((e) => {
      const id = freshId('e', edgeIds)
      edgeIds.add(id)
      const copy: DiagramConnector = { ...e, id, from: newId.get(e.from)!, to: newId.get(e.to)! }
      if (copy.bend !== undefined) {
        // Both ends moved alike, so the elbow's middle moves with them.
        const ends = clip.nodes.filter((s) => s.id === e.from || s.id === e.to)
        const axis = routeConnector(e, ends.find((s) => s.id === e.from)!, ends.find((s) => s.id === e.to)!).middle?.axis
        copy.bend += axis === 'y' ? offset.y : offset.x
      }
      return copy
    })
  return {
    diagram: { ...diagram, nodes: [...diagram.nodes, ...nodes], edges: [...diagram.edges, ...edges] },
    selection: { shapes: nodes.map((s) => s.id), edges: edges.map((e) => e.id) },
  }
}

/** The offset that puts a clip's centre on a point. */
export function offsetToPoint(clip: Clip, point: Point, grid: boolean): Point {
  const bounds = shapesBounds(clip.nodes)
  if (!bounds) return { x: 0, y: 0 }
  const c = boxCenter(bounds)
  return { x: snap(point.x - c.x, grid), y: snap(point.y - c.y, grid) }
}

// ---- moving ----

/**
 * The shapes a move takes along: the unlocked ones given, and the unlocked shapes lying wholly
 * inside any container among them.
 */
export function movingSet(diagram: Diagram, ids: readonly string[]): Set<string> {
  const moving = new Set(ids.filter((id) => !shapeById(diagram, id)?.locked))
  const containers = diagram.nodes.filter((s) => moving.has(s.id) && s.kind === 'container').map(shapeBounds)
  if (containers.length) {
    for (const s of diagram.nodes) {
      if (moving.has(s.id) || s.locked) continue
      const bounds = shapeBounds(s)
      if (containers.some((c) => boxInside(bounds, c))) moving.add(s.id)
    }
  }
  return moving
}

/** Moves shapes (and what their containers hold) by an offset; elbows between two moved shapes keep their shape. */
export function moveShapes(diagram: Diagram, ids: readonly string[], dx: number, dy: number, moving = movingSet(diagram, ids)): Diagram {
  if (moving.size === 0 || (dx === 0 && dy === 0)) return diagram
  const nodes = diagram.nodes.map((s) => (moving.has(s.id) ? { ...s, x: s.x + dx, y: s.y + dy } : s))
  const byId = new Map(nodes.map((s) => [s.id, s]))
  const edges = diagram.edges.map((e) => {
    if (e.bend === undefined || !moving.has(e.from) || !moving.has(e.to)) return e
    const axis = routeConnector(e, byId.get(e.from)!, byId.get(e.to)!).middle?.axis
    return axis ? { ...e, bend: e.bend + (axis === 'x' ? dx : dy) } : e
  })
  return { ...diagram, nodes, edges }
}

/** The offset to apply so that the leading shape lands on the grid. */
export function snappedOffset(lead: DiagramShape, dx: number, dy: number, grid: boolean): Point {
  if (!grid) return { x: dx, y: dy }
  return { x: snap(lead.x + dx, true) - lead.x, y: snap(lead.y + dy, true) - lead.y }
}

// ---- resizing ----

export type Handle = 'n' | 'ne' | 'e' | 'se' | 's' | 'sw' | 'w' | 'nw'
export const HANDLES: readonly Handle[] = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w']

/**
 * The box after dragging a handle to a point: the handle's edges follow the pointer in the
 * shape's own turned frame while the opposite edges stay where they are on screen.
 */
export function resizedBox(shape: DiagramShape, handle: Handle, pointer: Point, grid: boolean): Box {
  const box = shapeBox(shape)
  const c = boxCenter(box)
  const rot = shape.rot ?? 0
  const local = rotatePoint(pointer, c, -rot)
  const px = rot ? local.x : snap(local.x, grid)
  const py = rot ? local.y : snap(local.y, grid)
  let left = box.x
  let right = box.x + box.w
  let top = box.y
  let bottom = box.y + box.h
  if (handle.includes('w')) left = Math.min(px, right - MIN_SHAPE_SIZE)
  if (handle.includes('e')) right = Math.max(px, left + MIN_SHAPE_SIZE)
  if (shape.kind !== 'entity') {
    if (handle.includes('n')) top = Math.min(py, bottom - MIN_SHAPE_SIZE)
    if (handle.includes('s')) bottom = Math.max(py, top + MIN_SHAPE_SIZE)
  }
  const w = right - left
  const h = bottom - top
  const center = rotatePoint({ x: left + w / 2, y: top + h / 2 }, c, rot)
  return { x: center.x - w / 2, y: center.y - h / 2, w, h }
}

export function resizeShape(diagram: Diagram, id: string, box: Box): Diagram {
  return mapShapes(diagram, [id], (s) => (s.kind === 'entity' ? { ...s, x: box.x, y: box.y, w: box.w } : { ...s, x: box.x, y: box.y, w: box.w, h: box.h }))
}

// ---- turning ----

/** Turns shapes by a multiple of 90°: one shape about its centre, several about the selection's centre. */
export function rotateShapes(diagram: Diagram, ids: readonly string[], degrees: number): Diagram {
  const turning = diagram.nodes.filter((s) => ids.includes(s.id) && !s.locked)
  if (turning.length === 0) return diagram
  const pivot = turning.length > 1 ? boxCenter(shapesBounds(turning)!) : null
  return mapShapes(
    diagram,
    turning.map((s) => s.id),
    (s) => {
      const next: DiagramShape = { ...s, rot: normalizeRotation((s.rot ?? 0) + degrees) }
      if (!next.rot) delete next.rot
      if (pivot) {
        const c = rotatePoint(shapeCenter(s), pivot, degrees)
        next.x = c.x - s.w / 2
        next.y = c.y - shapeHeight(s) / 2
      }
      return next
    },
  )
}

export function setRotation(diagram: Diagram, id: string, degrees: number): Diagram {
  return mapShapes(diagram, [id], (s) => {
    if (s.locked) return s
    const { rot: _old, ...rest } = s
    const rot = normalizeRotation(degrees)
    return rot ? { ...rest, rot } : rest
  })
}

/** The angle of the rotation handle dragged to a point: whole degrees, or 15° steps with Shift. */
export function handleAngle(center: Point, pointer: Point, shift: boolean): number {
  const raw = (Math.atan2(pointer.y - center.y, pointer.x - center.x) * 180) / Math.PI + 90
  const step = shift ? 15 : 1
  return normalizeRotation(Math.round(raw / step) * step)
}

// ---- order, grouping, locking ----

export function bringToFront(diagram: Diagram, ids: readonly string[]): Diagram {
  const chosen = new Set(ids)
  return { ...diagram, nodes: [...diagram.nodes.filter((s) => !chosen.has(s.id)), ...diagram.nodes.filter((s) => chosen.has(s.id))] }
}

export function sendToBack(diagram: Diagram, ids: readonly string[]): Diagram {
  const chosen = new Set(ids)
  return { ...diagram, nodes: [...diagram.nodes.filter((s) => chosen.has(s.id)), ...diagram.nodes.filter((s) => !chosen.has(s.id))] }
}

export function group(diagram: Diagram, ids: readonly string[]): Diagram {
  if (ids.length < 2) return diagram
  const g = freshId('g', new Set(diagram.nodes.map((s) => s.group).filter((x): x is string => !!x)))
  return updateShapes(diagram, ids, { group: g })
}

export function ungroup(diagram: Diagram, ids: readonly string[]): Diagram {
  return mapShapes(diagram, ids, (s) => {
    const { group: _g, ...rest } = s
    return rest
  })
}

/** Locks the shapes, or unlocks them when every one is locked already. */
export function toggleLock(diagram: Diagram, ids: readonly string[]): Diagram {
  const shapes = diagram.nodes.filter((s) => ids.includes(s.id))
  const unlock = shapes.length > 0 && shapes.every((s) => s.locked)
  return mapShapes(diagram, ids, (s) => {
    const { locked: _l, ...rest } = s
    return unlock ? rest : { ...rest, locked: true }
  })
}

// ---- aligning ----

export type Alignment = 'left' | 'center' | 'right' | 'top' | 'middle' | 'bottom'

export function align(diagram: Diagram, ids: readonly string[], how: Alignment): Diagram {
  const shapes = diagram.nodes.filter((s) => ids.includes(s.id))
  if (shapes.length < 2) return diagram
  const bounds = shapesBounds(shapes)!
  return mapShapes(diagram, ids, (s) => {
    if (s.locked) return s
    const b = shapeBounds(s)
    const dx = { left: bounds.x - b.x, center: bounds.x + bounds.w / 2 - (b.x + b.w / 2), right: bounds.x + bounds.w - (b.x + b.w) }
    const dy = { top: bounds.y - b.y, middle: bounds.y + bounds.h / 2 - (b.y + b.h / 2), bottom: bounds.y + bounds.h - (b.y + b.h) }
    if (how in dx) return { ...s, x: s.x + dx[how as keyof typeof dx] }
    return { ...s, y: s.y + dy[how as keyof typeof dy] }
  })
}

/** Three or more shapes: equal gaps between them, the first and last staying put. */
export function distribute(diagram: Diagram, ids: readonly string[], axis: 'x' | 'y'): Diagram {
  const shapes = diagram.nodes.filter((s) => ids.includes(s.id))
  if (shapes.length < 3) return diagram
  const lo = (b: Box) => (axis === 'x' ? b.x : b.y)
  const size = (b: Box) => (axis === 'x' ? b.w : b.h)
  const items = shapes.map((s) => ({ s, b: shapeBounds(s) })).sort((a, b) => lo(a.b) + size(a.b) / 2 - (lo(b.b) + size(b.b) / 2))
  const first = items[0].b
  const last = items[items.length - 1].b
  const span = lo(last) + size(last) - lo(first)
  const gap = (span - items.reduce((sum, i) => sum + size(i.b), 0)) / (items.length - 1)
  const moves = new Map<string, number>()
  let at = lo(first)
  for (const { s, b } of items) {
    moves.set(s.id, at - lo(b))
    at += size(b) + gap
  }
  return mapShapes(diagram, ids, (s) => {
    const d = moves.get(s.id) ?? 0
    if (s.locked || !d) return s
    return axis === 'x' ? { ...s, x: s.x + d } : { ...s, y: s.y + d }
  })
}

// ---- style ----

export interface CopiedStyle {
  color: DiagramShape['color']
  style?: ShapeStyle
}

export function copyStyle(shape: DiagramShape): CopiedStyle {
  return structuredClone({ color: shape.color, style: shape.style })
}

export function pasteStyle(diagram: Diagram, ids: readonly string[], copied: CopiedStyle): Diagram {
  return mapShapes(diagram, ids, (s) => {
    const { style: _old, ...rest } = s
    return copied.style ? { ...rest, color: copied.color, style: { ...copied.style } } : { ...rest, color: copied.color }
  })
}

/** Changes the kind of shapes, keeping place, size, text and style. */
export function turnInto(diagram: Diagram, ids: readonly string[], kind: ShapeKind): Diagram {
  return mapShapes(diagram, ids, (s) => {
    if (s.kind === kind) return s
    const next: DiagramShape = { ...s, kind }
    if (kind === 'entity') {
      delete next.h
      next.fields = s.fields ?? [{ key: 'PK', name: 'id', type: 'int' }]
    } else {
      next.h = shapeHeight(s)
      delete next.fields
    }
    return next
  })
}

// ---- connectors ----

/** The connector runs the other way: its ends trade shapes and ports. */
export function reverseConnectors(diagram: Diagram, ids: readonly string[]): Diagram {
  return mapEdges(diagram, ids, (e) => dropUndefined({ ...e, from: e.to, to: e.from, fromPort: e.toPort, toPort: e.fromPort }))
}

/** The two ends trade their markers and texts. */
export function swapEnds(diagram: Diagram, ids: readonly string[]): Diagram {
  return mapEdges(diagram, ids, (e) => dropUndefined({ ...e, start: e.end, end: e.start, startText: e.endText, endText: e.startText }))
}

/** Sets one end's marker and text (a preset without text clears it). */
export function setEnd(diagram: Diagram, ids: readonly string[], end: 'start' | 'end', marker: Marker, text?: string): Diagram {
  const textKey = end === 'start' ? 'startText' : 'endText'
  return mapEdges(diagram, ids, (e) => dropUndefined({ ...e, [end]: marker, [textKey]: endText(text) || undefined }))
}

export function setPair(diagram: Diagram, ids: readonly string[], pair: RelationshipPair): Diagram {
  return mapEdges(diagram, ids, (e) => dropUndefined({ ...e, start: pair.start, end: pair.end, startText: undefined, endText: undefined }))
}

// ---- selection ----

/**
 * What a selection rectangle takes: the shapes whose turned box touches it (a container only
 * when it lies wholly inside; an actor counts with its name below) and the connectors touching it.
 */
export function selectInBox(diagram: Diagram, rect: Box): Selection {
  const shapes = diagram.nodes.filter((s) => {
    if (s.kind === 'container') return boxInside(shapeBounds(s), rect)
    const box = shapeBox(s)
    if (s.kind === 'actor') box.h += ACTOR_LABEL_HEIGHT
    const c = shapeCenter(s)
    return polygonTouchesBox(boxCorners(box).map((p) => rotatePoint(p, c, s.rot ?? 0)), rect)
  })
  const byId = new Map(diagram.nodes.map((s) => [s.id, s]))
  const edges = diagram.edges.filter((e) => {
    const from = byId.get(e.from)
    const to = byId.get(e.to)
    return !!from && !!to && polylineTouchesBox(routeConnector(e, from, to).points, rect)
  })
  return { shapes: shapes.map((s) => s.id), edges: edges.map((e) => e.id) }
}

/** Selection a plus selection b, without repeats. */
export function mergeSelections(a: Selection, b: Selection): Selection {
  return { shapes: [...new Set([...a.shapes, ...b.shapes])], edges: [...new Set([...a.edges, ...b.edges])] }
}

export function selectAll(diagram: Diagram): Selection {
  return { shapes: diagram.nodes.map((s) => s.id), edges: diagram.edges.map((e) => e.id) }
}

/** The selection without ids that no longer exist. */
export function pruneSelection(diagram: Diagram, selection: Selection): Selection {
  const nodes = idSet(diagram, 'nodes')
  const edges = idSet(diagram, 'edges')
  const shapes = selection.shapes.filter((id) => nodes.has(id))
  const kept = selection.edges.filter((id) => edges.has(id))
  if (shapes.length === selection.shapes.length && kept.length === selection.edges.length) return selection
  return { shapes, edges: kept }
}

// ---- templates and other inserted diagrams ----

/** Adds the shapes and connectors of another diagram as one group centred on a point. */
export function insertGroup(diagram: Diagram, part: Clip, center: Point): { diagram: Diagram; selection: Selection } {
  const bounds = shapesBounds(part.nodes)
  if (!bounds) return { diagram, selection: { shapes: [], edges: [] } }
  const grouped: Clip = { nodes: part.nodes.map((s) => ({ ...s, group: '__template' })), edges: part.edges }
  const c = boxCenter(bounds)
  return pasteClip(diagram, grouped, { x: snap(center.x - c.x, diagram.grid), y: snap(center.y - c.y, diagram.grid) })
}
