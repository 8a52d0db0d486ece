// What the canvas draws over the diagram while editing: selection frames with their handles,
// the ports and blue arrows of the shape under the pointer, the selection rectangle and the
// connector being drawn. Everything here is interface (data-ui) and never exported.

import type { ReactNode } from 'react'
import { HANDLES, type Handle, type Selection } from '../edit'
import { boxCenter, inflate, portPoint, shapeBox, shapeBounds, type Box, type Point } from '../geometry'
import type { Diagram, DiagramShape, Port } from '../model'
import { routeConnector } from '../routing'

export const ROTATE_TIP = 'Drag to rotate (Shift: 15 degree steps) - double-click to reset'
export const BEND_TIP = 'Drag to move this segment'
export const PORT_TIP = 'Drag to connect'
export const ARROW_TIP = 'Click to add a connected shape, drag to connect'
const ARROW_GAP = 46

const HANDLE_CURSOR: Record<Handle, string> = {
  n: 'ns-resize',
  s: 'ns-resize',
  e: 'ew-resize',
  w: 'ew-resize',
  ne: 'nesw-resize',
  sw: 'nesw-resize',
  nw: 'nwse-resize',
  se: 'nwse-resize',
}

function handlePoint(box: Box, handle: Handle): Point {
  const x = handle.includes('w') ? box.x : handle.includes('e') ? box.x + box.w : box.x + box.w / 2
  const y = handle.includes('n') ? box.y : handle.includes('s') ? box.y + box.h : box.y + box.h / 2
  return { x, y }
}

interface SelectionProps {
  diagram: Diagram
  selection: Selection
  zoom: number
  /** Handles are hidden during a gesture. */
  busy: boolean
}

export function SelectionOverlay({ diagram, selection, zoom, busy }: SelectionProps) {
  const unit = 1 / zoom
  const shapes = diagram.nodes.filter((s) => selection.shapes.includes(s.id))
  const edges = diagram.edges.filter((e) => selection.edges.includes(e.id))
  const byId = new Map(diagram.nodes.map((s) => [s.id, s]))
  const single = shapes.length === 1 && edges.length === 0 ? shapes[0] : null
  const singleEdge = edges.length === 1 && shapes.length === 0 ? edges[0] : null
  const parts: ReactNode[] = []
  for (const shape of shapes) {
    const box = shapeBox(shape)
    parts.push(
      <rect
        key={`frame-${shape.id}`}
        x={box.x - 3 * unit}
        y={box.y - 3 * unit}
        width={box.w + 6 * unit}
        height={box.h + 6 * unit}
        transform={rotation(shape)}
        className="dg-frame"
        style={{ strokeWidth: 1.25 * unit, strokeDasharray: shape.locked ? `${3 * unit} ${3 * unit}` : undefined }}
      />,
    )
  }
  for (const edge of edges) {
    const from = byId.get(edge.from)
    const to = byId.get(edge.to)
    if (!from || !to) continue
    parts.push(<path key={`edge-${edge.id}`} d={routeConnector(edge, from, to).d} className="dg-edge-frame" style={{ strokeWidth: 6 * unit }} />)
  }
  if (!busy && single && !single.locked) parts.push(<ShapeHandles key="handles" shape={single} unit={unit} />)
  if (!busy && singleEdge) {
    const from = byId.get(singleEdge.from)
    const to = byId.get(singleEdge.to)
    if (from && to) {
      const route = routeConnector(singleEdge, from, to)
      for (const [end, at] of [['from', route.start], ['to', route.end]] as const) {
        parts.push(
          <circle key={end} cx={at.x} cy={at.y} r={5 * unit} className="dg-end-handle" data-handle="end" data-end={end} style={{ strokeWidth: 1.5 * unit }}>
            <title>Drag onto another shape to reconnect</title>
          </circle>,
        )
      }
      if (route.middle) {
        const m = { x: (route.middle.a.x + route.middle.b.x) / 2, y: (route.middle.a.y + route.middle.b.y) / 2 }
        const vertical = route.middle.axis === 'x'
        parts.push(
          <rect
            key="bend"
            x={m.x - (vertical ? 4 : 12) * unit}
            y={m.y - (vertical ? 12 : 4) * unit}
            width={(vertical ? 8 : 24) * unit}
            height={(vertical ? 24 : 8) * unit}
            rx={4 * unit}
            className="dg-bend-handle"
            data-handle="bend"
            style={{ strokeWidth: 1.5 * unit, cursor: vertical ? 'ew-resize' : 'ns-resize' }}
          >
            <title>{BEND_TIP}</title>
          </rect>,
        )
      }
    }
  }
  return (
    <g data-ui="" className="dg-overlay">
      {parts}
    </g>
  )
}

function rotation(shape: DiagramShape): string | undefined {
  if (!shape.rot) return undefined
  const c = boxCenter(shapeBox(shape))
  return `rotate(${shape.rot} ${c.x} ${c.y})`
}

function ShapeHandles({ shape, unit }: { shape: DiagramShape; unit: number }) {
  const box = shapeBox(shape)
  const size = 8 * unit
  const handles = shape.kind === 'entity' ? HANDLES.filter((h) => h === 'e' || h === 'w') : HANDLES
  const rot = shape.rot ?? 0
  const c = boxCenter(box)
  const knob = { x: c.x, y: box.y - 26 * unit }
  return (
    <g transform={rotation(shape)}>
      <line x1={c.x} y1={box.y - 3 * unit} x2={knob.x} y2={knob.y} className="dg-rotate-stem" style={{ strokeWidth: unit }} />
      <circle cx={knob.x} cy={knob.y} r={5.5 * unit} className="dg-rotate-handle" data-handle="rotate" style={{ strokeWidth: 1.5 * unit }}>
        <title>{ROTATE_TIP}</title>
      </circle>
      {handles.map((handle) => {
        const p = handlePoint(inflate(box, 3 * unit), handle)
        // The cursor follows the handle's direction on screen, turned with the shape.
        const turned = Math.round(rot / 45) % 4
        const cursor = turned === 0 || turned === 2 ? HANDLE_CURSOR[handle] : HANDLE_CURSOR[rotateHandle(handle)]
        return (
          <rect
            key={handle}
            x={p.x - size / 2}
            y={p.y - size / 2}
            width={size}
            height={size}
            rx={1.5 * unit}
            className="dg-resize-handle"
            data-handle="resize"
            data-which={handle}
            style={{ strokeWidth: 1.25 * unit, cursor }}
          />
        )
      })}
    </g>
  )
}

function rotateHandle(handle: Handle): Handle {
  const order: Handle[] = ['n', 'ne', 'e', 'se', 's', 'sw', 'w', 'nw']
  return order[(order.indexOf(handle) + 2) % 8]
}

/** The ports (drag to connect) and the blue arrows (click to add a connected copy) of the shape under the pointer. */
export function HoverOverlay({ shape, zoom, showArrows, showPorts }: { shape: DiagramShape; zoom: number; showArrows: boolean; showPorts: boolean }) {
  const unit = 1 / zoom
  const c = boxCenter(shapeBox(shape))
  const bounds = shapeBounds(shape)
  return (
    <g data-ui="" className="dg-overlay">
      {showPorts &&
        (['n', 'e', 's', 'w'] as Port[]).map((port) => {
          const p = portPoint(shape, port)
          const r = 4 * unit
          return (
            <g key={port} data-handle="port" data-port={port} className="dg-port">
              <title>{PORT_TIP}</title>
              <circle cx={p.x} cy={p.y} r={8 * unit} className="dg-port-hit" />
              <path d={`M${p.x - r} ${p.y - r} L${p.x + r} ${p.y + r} M${p.x + r} ${p.y - r} L${p.x - r} ${p.y + r}`} style={{ strokeWidth: 2 * unit }} />
            </g>
          )
        })}
      {showArrows &&
        (['n', 'e', 's', 'w'] as Port[]).map((side) => {
          const dir = { n: { x: 0, y: -1 }, e: { x: 1, y: 0 }, s: { x: 0, y: 1 }, w: { x: -1, y: 0 } }[side]
          const reach = side === 'n' || side === 's' ? bounds.h / 2 : bounds.w / 2
          const tip = { x: c.x + dir.x * (reach + ARROW_GAP * unit), y: c.y + dir.y * (reach + ARROW_GAP * unit) }
          const s = 7 * unit
          const back = { x: tip.x - dir.x * s * 1.4, y: tip.y - dir.y * s * 1.4 }
          const side1 = { x: back.x + dir.y * s, y: back.y - dir.x * s }
          const side2 = { x: back.x - dir.y * s, y: back.y + dir.x * s }
          return (
            <path
              key={side}
              d={`M${tip.x} ${tip.y} L${side1.x} ${side1.y} L${side2.x} ${side2.y} Z`}
              className="dg-add-arrow"
              data-handle="arrow"
              data-side={side}
              style={{ strokeWidth: 4 * unit }}
            >
              <title>{ARROW_TIP}</title>
            </path>
          )
        })}
    </g>
  )
}

/** The reach of the hover overlay: leaving it hides the ports and arrows. */
export function hoverReach(shape: DiagramShape, zoom: number): Box {
  return inflate(shapeBounds(shape), (ARROW_GAP + 14) / zoom)
}
