// The full-screen canvas: the drawing under the view's zoom and pan, and every pointer
// gesture on it (select, move, box select, pan, connect, reconnect, resize, rotate, bend).

import {
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type MouseEvent as ReactMouseEvent,
  type PointerEvent as ReactPointerEvent,
} from 'react'
import { flushSync } from 'react-dom'
import type { PaletteItem } from '../catalogue'
import {
  connect,
  handleAngle,
  mergeSelections,
  moveShapes,
  movingSet,
  reconnect,
  resizeShape,
  resizedBox,
  selectInBox,
  setRotation,
  snappedOffset,
  updateEdges,
  withGroups,
  type Handle,
  type Selection,
} from '../edit'
import { boxCenter, boxContains, boxFromPoints, distance, nearestPort, portPoint, shapeBox, type Box, type Point } from '../geometry'
import { snap } from '../layout'
import type { Diagram, DiagramConnector, DiagramShape, Port, Route } from '../model'
import { routeConnector } from '../routing'
import { toDiagram, wheelZoom, type Size, type View } from '../view'
import { DiagramContent, type Lifted } from '../drawing/Drawing'
import { HoverOverlay, SelectionOverlay, hoverReach } from './Overlays'
import type { DiagramDoc } from './useDiagramDoc'

export const PALETTE_DRAG_TYPE = 'application/x-duzarer-shape'
const CLICK_SLOP = 3
const PORT_SNAP = 14

type Gesture =
  | { kind: 'move'; start: Diagram; from: Point; lead: DiagramShape; ids: string[]; moving: Set<string>; moved: boolean; collapseTo: string[] | null }
  | { kind: 'box'; from: Point; fromScreen: Point; base: Selection; add: boolean }
  | { kind: 'pan'; fromScreen: Point; view: View }
  /** From a port (×), or from a blue arrow, where a click without a drag adds a connected copy instead. */
  | { kind: 'connect'; shape: string; port: Port; fromScreen: Point; clickAdds: boolean }
  | { kind: 'reconnect'; edge: DiagramConnector; end: 'from' | 'to' }
  | { kind: 'resize'; start: Diagram; shape: DiagramShape; handle: Handle }
  | { kind: 'rotate'; start: Diagram; shape: DiagramShape }
  | { kind: 'bend'; start: Diagram; edge: DiagramConnector; axis: 'x' | 'y' }

/** What lies under the pointer, read from the drawing's data attributes. */
interface Hit {
  shape?: string
  edge?: string
  handle?: string
  element?: Element
}

function hitAt(target: EventTarget | null): Hit {
  const element = target instanceof Element ? target : null
  if (!element) return {}
  const handle = element.closest('[data-handle]')
  if (handle) return { handle: handle.getAttribute('data-handle') ?? '', element: handle }
  const shape = element.closest('[data-shape-id]')?.getAttribute('data-shape-id') ?? undefined
  const edge = element.closest('[data-edge-id]')?.getAttribute('data-edge-id') ?? undefined
  return { shape, edge }
}

export interface CanvasProps {
  doc: DiagramDoc
  view: View
  setView: (view: View) => void
  panning: boolean
  route: Route
  editingId: string | null
  onSize: (size: Size) => void
  onEditText: (id: string) => void
  onAddHere: (at: Point, screen: Point) => void
  onContextMenu: (screen: Point, at: Point) => void
  onDropItem: (item: PaletteItem, at: Point) => void
  onAddConnected: (shape: string, side: Port) => void
  paletteItem: (key: string) => PaletteItem | null
}

export function Canvas(props: CanvasProps) {
  const { doc, view, panning, editingId } = props
  const { diagram, selection } = doc.state
  const hostRef = useRef<HTMLDivElement>(null)
  const gesture = useRef<Gesture | null>(null)
  const frame = useRef<number | null>(null)
  const lastMove = useRef<PointerEvent | null>(null)
  const [hover, setHover] = useState<string | null>(null)
  const [busy, setBusy] = useState(false)
  const [band, setBand] = useState<Box | null>(null)
  const [lifted, setLifted] = useState<Lifted | null>(null)
  const [drawing, setDrawing] = useState<{ from: Point; to: Point; target: string | null } | null>(null)
  const latest = useRef(props)
  latest.current = props

  // The canvas's size, for fitting and centring.
  useLayoutEffect(() => {
    const host = hostRef.current
    if (!host) return
    const report = () => latest.current.onSize({ width: host.clientWidth, height: host.clientHeight })
    report()
    const observer = new ResizeObserver(report)
    observer.observe(host)
    return () => observer.disconnect()
  }, [])

  // Wheel: Ctrl/Command zooms about the pointer, otherwise it scrolls (Shift: sideways).
  useEffect(() => {
    const host = hostRef.current
    if (!host) return
    const onWheel = (event: WheelEvent) => {
      event.preventDefault()
      event.stopPropagation()
      const { view: v, setView } = latest.current
      const at = local(event)
      if (event.ctrlKey || event.metaKey) {
        setView(wheelZoom(v, event.deltaY, at))
        return
      }
      const dx = event.shiftKey && !event.deltaX ? event.deltaY : event.deltaX
      const dy = event.shiftKey && !event.deltaX ? 0 : event.deltaY
      setView({ ...v, panX: v.panX - dx, panY: v.panY - dy })
    }
    host.addEventListener('wheel', onWheel, { passive: false })
    return () => host.removeEventListener('wheel', onWheel)
  }, [])

  const local = (event: { clientX: number; clientY: number }): Point => {
    const rect = hostRef.current!.getBoundingClientRect()
    return { x: event.clientX - rect.left, y: event.clientY - rect.top }
  }
  const toPoint = (event: { clientX: number; clientY: number }) => toDiagram(latest.current.view, local(event))

  const shapeUnder = (event: { clientX: number; clientY: number }): string | null => {
    const element = document.elementFromPoint(event.clientX, event.clientY)
    return element?.closest('[data-shape-id]')?.getAttribute('data-shape-id') ?? null
  }

  /** A port of the shape when the point is close to one, else none (the end floats on the outline). */
  const portNear = (shape: DiagramShape, at: Point): Port | undefined => {
    const port = nearestPort(shape, at)
    return distance(portPoint(shape, port), at) <= PORT_SNAP / latest.current.view.zoom ? port : undefined
  }

  const begin = (g: Gesture, event: ReactPointerEvent) => {
    gesture.current = g
    hostRef.current?.setPointerCapture(event.pointerId)
    setBusy(g.kind !== 'pan' && g.kind !== 'box')
    const current = doc.current().diagram
    if (g.kind === 'resize' || g.kind === 'rotate') setLifted(liftedFor(current, [g.shape.id], []))
    if (g.kind === 'bend') setLifted(liftedFor(current, [], [g.edge.id]))
  }

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (gesture.current) return
    const current = doc.current()
    const at = toPoint(event)
    const screen = local(event)
    hostRef.current?.focus({ preventScroll: true })
    if (event.button === 1 || (event.button === 0 && panning)) {
      event.preventDefault()
      begin({ kind: 'pan', fromScreen: screen, view: latest.current.view }, event)
      return
    }
    if (event.button !== 0) return
    const hit = hitAt(event.target)
    const shapeOf = (id: string | undefined) => current.diagram.nodes.find((s) => s.id === id)
    if (hit.handle) {
      event.preventDefault()
      const single = current.selection.shapes.length === 1 ? shapeOf(current.selection.shapes[0]) : undefined
      const singleEdge = current.selection.edges.length === 1 ? current.diagram.edges.find((e) => e.id === current.selection.edges[0]) : undefined
      switch (hit.handle) {
        case 'resize':
          if (single) begin({ kind: 'resize', start: current.diagram, shape: single, handle: hit.element!.getAttribute('data-which') as Handle }, event)
          return
        case 'rotate':
          if (single) begin({ kind: 'rotate', start: current.diagram, shape: single }, event)
          return
        case 'bend': {
          const from = singleEdge && shapeOf(singleEdge.from)
          const to = singleEdge && shapeOf(singleEdge.to)
          const axis = singleEdge && from && to ? routeConnector(singleEdge, from, to).middle?.axis : undefined
          if (singleEdge && axis) begin({ kind: 'bend', start: current.diagram, edge: singleEdge, axis }, event)
          return
        }
        case 'end':
          if (singleEdge) begin({ kind: 'reconnect', edge: singleEdge, end: hit.element!.getAttribute('data-end') as 'from' | 'to' }, event)
          return
        case 'port':
          if (hover) begin({ kind: 'connect', shape: hover, port: hit.element!.getAttribute('data-port') as Port, fromScreen: screen, clickAdds: false }, event)
          return
        case 'arrow':
          if (hover) begin({ kind: 'connect', shape: hover, port: hit.element!.getAttribute('data-side') as Port, fromScreen: screen, clickAdds: true }, event)
          return
      }
      return
    }
    if (hit.shape) {
      event.preventDefault()
      const shape = shapeOf(hit.shape)!
      let ids: string[]
      let collapseTo: string[] | null = null
      if (event.shiftKey) {
        const members = withGroups(current.diagram, [shape.id])
        const on = current.selection.shapes.includes(shape.id)
        const shapes = on ? current.selection.shapes.filter((id) => !members.includes(id)) : [...current.selection.shapes, ...members]
        doc.select({ shapes, edges: current.selection.edges })
        if (on) return
        ids = shapes
      } else if (current.selection.shapes.includes(shape.id)) {
        ids = [...current.selection.shapes]
        // A click (without a drag) on one of several selected shapes selects just it.
        collapseTo = withGroups(current.diagram, [shape.id])
      } else {
        ids = withGroups(current.diagram, [shape.id])
        doc.select({ shapes: ids, edges: [] })
      }
      if (shape.locked) return
      begin({ kind: 'move', start: current.diagram, from: at, lead: shape, ids, moving: movingSet(current.diagram, ids), moved: false, collapseTo }, event)
      return
    }
    if (hit.edge) {
      event.preventDefault()
      const id = hit.edge
      const on = current.selection.edges.includes(id)
      if (event.shiftKey) doc.select({ shapes: current.selection.shapes, edges: on ? current.selection.edges.filter((e) => e !== id) : [...current.selection.edges, id] })
      else doc.select({ shapes: [], edges: [id] })
      return
    }
    event.preventDefault()
    begin({ kind: 'box', from: at, fromScreen: screen, base: current.selection, add: event.shiftKey }, event)
  }

  const step = (event: PointerEvent) => {
    const g = gesture.current
    if (!g) return
    const at = toPoint(event)
    const current = doc.current()
    const grid = current.diagram.grid
    switch (g.kind) {
      case 'move': {
        const raw = { x: at.x - g.from.x, y: at.y - g.from.y }
        if (!g.moved && Math.hypot(raw.x, raw.y) * latest.current.view.zoom < CLICK_SLOP) return
        if (!g.moved) setLifted(liftedFor(current.diagram, [...g.moving], []))
        g.moved = true
        const offset = snappedOffset(g.lead, raw.x, raw.y, grid)
        doc.preview(moveShapes(g.start, g.ids, offset.x, offset.y, g.moving))
        return
      }
      case 'box':
        setBand(boxFromPoints(g.from, at))
        return
      case 'pan': {
        const screen = local(event)
        latest.current.setView({ ...g.view, panX: g.view.panX + screen.x - g.fromScreen.x, panY: g.view.panY + screen.y - g.fromScreen.y })
        return
      }
      case 'connect': {
        const from = current.diagram.nodes.find((s) => s.id === g.shape)
        const target = shapeUnder(event)
        if (from) setDrawing({ from: portPoint(from, g.port), to: at, target: target !== g.shape ? target : null })
        return
      }
      case 'reconnect': {
        const target = shapeUnder(event)
        const shapes = current.diagram.nodes
        const fixed = shapes.find((s) => s.id === (g.end === 'from' ? g.edge.to : g.edge.from))
        if (fixed) setDrawing({ from: boxCenter(shapeBox(fixed)), to: at, target })
        return
      }
      case 'resize':
        doc.preview(resizeShape(g.start, g.shape.id, resizedBox(g.shape, g.handle, at, grid)))
        return
      case 'rotate':
        doc.preview(setRotation(g.start, g.shape.id, handleAngle(boxCenter(shapeBox(g.shape)), at, event.shiftKey)))
        return
      case 'bend':
        doc.preview(updateEdges(g.start, [g.edge.id], { bend: snap(g.axis === 'x' ? at.x : at.y, grid) }))
        return
    }
  }

  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (!gesture.current) {
      // Leaving the shape and its arrows hides them.
      if (hover) {
        const shape = doc.current().diagram.nodes.find((s) => s.id === hover)
        if (!shape || !boxContains(hoverReach(shape, view.zoom), toPoint(event))) setHover(null)
      }
      return
    }
    lastMove.current = event.nativeEvent
    if (frame.current === null) {
      frame.current = requestAnimationFrame(() => {
        frame.current = null
        // Drawn in this frame, not after it.
        const move = lastMove.current
        if (move) flushSync(() => step(move))
      })
    }
  }

  const end = (event: ReactPointerEvent<HTMLDivElement>) => {
    const g = gesture.current
    if (!g) return
    if (frame.current !== null) {
      cancelAnimationFrame(frame.current)
      frame.current = null
      step(event.nativeEvent)
    }
    gesture.current = null
    setBusy(false)
    setLifted(null)
    const current = doc.current()
    const at = toPoint(event)
    switch (g.kind) {
      case 'move':
        if (g.moved) doc.commit(g.start, current.diagram, { select: { shapes: g.ids, edges: [] } })
        else if (g.collapseTo && !event.shiftKey) doc.select({ shapes: g.collapseTo, edges: [] })
        return
      case 'box': {
        setBand(null)
        const moved = distance(g.fromScreen, local(event)) >= CLICK_SLOP
        if (!moved) {
          if (!g.add) doc.select({ shapes: [], edges: [] })
          return
        }
        const found = selectInBox(current.diagram, boxFromPoints(g.from, at))
        doc.select(g.add ? mergeSelections(g.base, found) : found)
        return
      }
      case 'connect': {
        setDrawing(null)
        if (g.clickAdds && distance(g.fromScreen, local(event)) < CLICK_SLOP) {
          latest.current.onAddConnected(g.shape, g.port)
          return
        }
        const targetId = shapeUnder(event)
        const target = current.diagram.nodes.find((s) => s.id === targetId)
        if (!target || target.id === g.shape) return
        const made = connect(current.diagram, g.shape, target.id, latest.current.route, { fromPort: g.port, toPort: portNear(target, at) })
        if (made.id) doc.commit(current.diagram, made.diagram, { select: { shapes: [], edges: [made.id] } })
        return
      }
      case 'reconnect': {
        setDrawing(null)
        const targetId = shapeUnder(event)
        const target = current.diagram.nodes.find((s) => s.id === targetId)
        if (!target) return
        doc.apply((d) => reconnect(d, g.edge.id, g.end, target.id, portNear(target, at)))
        return
      }
      case 'resize':
      case 'rotate':
      case 'bend':
        doc.commit(g.start, current.diagram)
        return
    }
  }

  const onDoubleClick = (event: ReactMouseEvent<HTMLDivElement>) => {
    // The pointer was captured by the canvas, so the event's own target is the canvas itself.
    const hit = hitAt(document.elementFromPoint(event.clientX, event.clientY))
    const current = doc.current()
    if (hit.handle === 'rotate' && current.selection.shapes.length === 1) {
      doc.apply((d) => setRotation(d, current.selection.shapes[0], 0))
      return
    }
    if (hit.handle) return
    const id = hit.shape ?? hit.edge
    if (id) {
      if (hit.shape) doc.select({ shapes: [hit.shape], edges: [] })
      else doc.select({ shapes: [], edges: [id] })
      props.onEditText(id)
      return
    }
    props.onAddHere(toPoint(event), local(event))
  }

  // The drawing, without what a gesture has lifted out of it: that is drawn on the layer above,
  // so while a shape is dragged the rest of the drawing stays as it was and is not repainted.
  const content = useMemo(() => <DiagramContent diagram={diagram} interactive editingId={editingId} hide={lifted} />, [diagram, editingId, lifted])
  const hovered = hover && !busy ? diagram.nodes.find((s) => s.id === hover) : undefined
  const unit = 1 / view.zoom
  const gridStep = view.zoom < 0.5 ? 50 : 10
  const cursor = panning ? 'grab' : undefined
  const transform = `translate(${view.panX} ${view.panY}) scale(${view.zoom})`
  // The grid's dots are the canvas's background, drawn apart from the drawing so a change in
  // the drawing never repaints them.
  const grid: CSSProperties = diagram.grid
    ? {
        backgroundImage: 'radial-gradient(circle, var(--dg-grid-dot) 0.8px, transparent 1px)',
        backgroundSize: `${gridStep * view.zoom}px ${gridStep * view.zoom}px`,
        backgroundPosition: `${view.panX - (gridStep * view.zoom) / 2}px ${view.panY - (gridStep * view.zoom) / 2}px`,
      }
    : {}

  return (
    <div
      ref={hostRef}
      className="dg-canvas relative h-full w-full touch-none overflow-hidden outline-none select-none"
      tabIndex={-1}
      data-testid="diagram-canvas"
      style={{ cursor, ...grid }}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={end}
      onPointerCancel={end}
      onPointerLeave={() => {
        if (!gesture.current) setHover(null)
      }}
      onPointerOver={(event) => {
        if (gesture.current) return
        const hit = hitAt(event.target)
        if (hit.shape && hit.shape !== hover) setHover(hit.shape)
      }}
      onDoubleClick={onDoubleClick}
      onContextMenu={(event) => {
        event.preventDefault()
        const hit = hitAt(event.target)
        const current = doc.current()
        if (hit.shape && !current.selection.shapes.includes(hit.shape)) doc.select({ shapes: withGroups(current.diagram, [hit.shape]), edges: [] })
        else if (hit.edge && !current.selection.edges.includes(hit.edge)) doc.select({ shapes: [], edges: [hit.edge] })
        else if (!hit.shape && !hit.edge) doc.select({ shapes: [], edges: [] })
        props.onContextMenu(local(event), toPoint(event))
      }}
      onDragOver={(event) => {
        if (event.dataTransfer.types.includes(PALETTE_DRAG_TYPE)) {
          event.preventDefault()
          event.dataTransfer.dropEffect = 'copy'
        }
      }}
      onDrop={(event) => {
        const item = props.paletteItem(event.dataTransfer.getData(PALETTE_DRAG_TYPE))
        if (!item) return
        event.preventDefault()
        props.onDropItem(item, toPoint(event))
      }}
    >
      <svg className="dg-drawing absolute inset-0 h-full w-full">
        <g transform={transform}>{content}</g>
      </svg>
      <svg className="dg-interface absolute inset-0 h-full w-full" data-ui="">
        <g transform={transform}>
          {lifted && <DiagramContent diagram={diagram} editingId={editingId} only={lifted} />}
          {hovered && !editingId && (
            <HoverOverlay
              shape={hovered}
              zoom={view.zoom}
              showArrows={!hovered.locked}
              // A shape selected on its own has resize handles where its ports are.
              showPorts={!(selection.shapes.length === 1 && selection.edges.length === 0 && selection.shapes[0] === hovered.id && !hovered.locked)}
            />
          )}
          <SelectionOverlay diagram={diagram} selection={selection} zoom={view.zoom} busy={busy} />
          {band && <rect className="dg-band" x={band.x} y={band.y} width={band.w} height={band.h} style={{ strokeWidth: unit }} />}
          {drawing && (
            <g>
              {drawing.target && <TargetFrame shape={diagram.nodes.find((s) => s.id === drawing.target)} unit={unit} />}
              <line x1={drawing.from.x} y1={drawing.from.y} x2={drawing.to.x} y2={drawing.to.y} className="dg-drawing-line" style={{ strokeWidth: 1.5 * unit, strokeDasharray: `${5 * unit} ${4 * unit}` }} />
            </g>
          )}
        </g>
      </svg>
    </div>
  )
}

/** What a gesture lifts onto the upper layer: the shapes it changes and every connector touching them. */
function liftedFor(diagram: Diagram, shapes: readonly string[], edges: readonly string[]): Lifted {
  const lifted = new Set(shapes)
  const lines = new Set(edges)
  for (const e of diagram.edges) if (lifted.has(e.from) || lifted.has(e.to)) lines.add(e.id)
  return { shapes: lifted, edges: lines }
}

function TargetFrame({ shape, unit }: { shape: DiagramShape | undefined; unit: number }) {
  if (!shape) return null
  const box = shapeBox(shape)
  return <rect x={box.x - 4 * unit} y={box.y - 4 * unit} width={box.w + 8 * unit} height={box.h + 8 * unit} rx={4 * unit} className="dg-target" style={{ strokeWidth: 2 * unit }} />
}
