// The drawing of a diagram as SVG: shapes in their order, then the connectors over them. Each
// shape and connector is memoised on its own data, so moving one shape redraws only it and
// the connectors that touch it.

import { memo, type CSSProperties } from 'react'
import { CANVAS, INK, shapePaint } from '../colors'
import { markerParts } from '../markers'
import { connectorDash, shapeHeight, type Dash, type Diagram, type DiagramConnector, type DiagramShape } from '../model'
import { ENTITY_ROW, ENTITY_TITLE, outline, textBox } from '../outlines'
import { routeConnector } from '../routing'
import { LINE_HEIGHT, pageFontFamily, textWidth, wrapText } from '../textLayout'
import '../diagrams.css'

export const DEFAULT_LINE_WIDTH = 1.5
export const DEFAULT_FONT_SIZE = 13
const LABEL_FONT_SIZE = 12

export function dashArray(dash: Dash, width: number): string | undefined {
  if (dash === 'dashed') return `${Math.max(4, width * 4)} ${Math.max(3, width * 2.5)}`
  if (dash === 'dotted') return `${Math.max(1, width)} ${Math.max(2.5, width * 2)}`
  return undefined
}

interface ShapeProps {
  shape: DiagramShape
  /** Its text is being edited over the canvas, so it is not drawn. */
  editing?: boolean
}

export const ShapeGraphic = memo(function ShapeGraphic({ shape, editing }: ShapeProps) {
  const h = shapeHeight(shape)
  const style = shape.style ?? {}
  const paint = shapePaint(shape)
  const lineWidth = style.strokeWidth ?? DEFAULT_LINE_WIDTH
  const form = outline(shape.kind, shape.w, h)
  const stroke: CSSProperties = {
    stroke: lineWidth > 0 ? paint.stroke : 'none',
    strokeWidth: lineWidth,
    strokeDasharray: dashArray(style.dash ?? 'solid', lineWidth),
    strokeLinejoin: 'round',
  }
  const rot = shape.rot ? ` rotate(${shape.rot} ${shape.w / 2} ${h / 2})` : ''
  const isEntity = shape.kind === 'entity'
  return (
    <g
      transform={`translate(${shape.x} ${shape.y})${rot}`}
      data-shape-id={shape.id}
      className="dg-shape"
      style={{ opacity: style.opacity, filter: style.shadow ? 'drop-shadow(0 3px 4px rgb(15 23 42 / 0.28))' : undefined }}
    >
      <path d={form.body} style={{ ...stroke, fill: isEntity ? (style.fill ?? CANVAS) : paint.fill }} />
      {isEntity && !style.fill && <path d={entityHeader(shape.w)} style={{ fill: paint.fill, stroke: 'none' }} />}
      {form.lines && <path d={form.lines} style={{ ...stroke, fill: 'none' }} />}
      {isEntity ? <EntityText shape={shape} color={paint.text} lineColor={paint.stroke} hideTitle={editing} /> : !editing && shape.text && <ShapeText shape={shape} h={h} color={paint.text} />}
    </g>
  )
})

function entityHeader(w: number): string {
  const r = 6
  return `M0 ${ENTITY_TITLE} V${r} A${r} ${r} 0 0 1 ${r} 0 H${w - r} A${r} ${r} 0 0 1 ${w} ${r} V${ENTITY_TITLE} Z`
}

/** The text of a shape as SVG text lines, wrapped to its text box and placed by its alignment. */
function ShapeText({ shape, h, color }: { shape: DiagramShape; h: number; color: string }) {
  const style = shape.style ?? {}
  const box = textBox(shape.kind, shape.w, h)
  const align = style.align ?? (shape.kind === 'text' ? 'left' : 'center')
  const valign = style.valign ?? 'middle'
  const size = style.fontSize ?? DEFAULT_FONT_SIZE
  const weight = style.bold ? 700 : 400
  const italic = style.italic ? 'italic' : 'normal'
  const font = `${italic} ${weight} ${size}px ${pageFontFamily()}`
  const lines = wrapText(shape.text, Math.max(box.w, 1), (s) => textWidth(s, font))
  const lineHeight = size * LINE_HEIGHT
  const total = lines.length * lineHeight
  const top = valign === 'top' ? box.y : valign === 'bottom' ? box.y + box.h - total : box.y + (box.h - total) / 2
  const x = align === 'left' ? box.x : align === 'right' ? box.x + box.w : box.x + box.w / 2
  return (
    <text
      className="dg-label"
      textAnchor={align === 'left' ? 'start' : align === 'right' ? 'end' : 'middle'}
      style={{ fill: color, fontSize: size, fontWeight: weight, fontStyle: italic, textDecoration: style.underline ? 'underline' : undefined }}
    >
      {lines.map((line, i) => (
        <tspan key={i} x={x} y={top + lineHeight * (i + 0.5)} dominantBaseline="central">
          {line}
        </tspan>
      ))}
    </text>
  )
}

/** An entity: its title in the header and one row per field with its key and type. */
function EntityText({ shape, color, lineColor, hideTitle }: { shape: DiagramShape; color: string; lineColor: string; hideTitle?: boolean }) {
  const style = shape.style ?? {}
  const size = style.fontSize ?? DEFAULT_FONT_SIZE
  const fields = shape.fields ?? []
  const font: CSSProperties = { fill: color, fontSize: size, fontStyle: style.italic ? 'italic' : undefined }
  return (
    <g>
      {!hideTitle && (
        <text x={shape.w / 2} y={ENTITY_TITLE / 2} textAnchor="middle" dominantBaseline="central" style={{ ...font, fontWeight: 700 }}>
          {shape.text}
        </text>
      )}
      {!hideTitle &&
        fields.map((field, i) => {
          const y = ENTITY_TITLE + 3 + ENTITY_ROW * i + ENTITY_ROW / 2
          return (
            <g key={i}>
              {i > 0 && <path d={`M8 ${ENTITY_TITLE + 3 + ENTITY_ROW * i} H${shape.w - 8}`} style={{ stroke: lineColor, strokeWidth: 0.5, opacity: 0.35 }} />}
              {field.key && (
                <text x={10} y={y} dominantBaseline="central" style={{ ...font, fontSize: size * 0.78, fontWeight: 700, fill: lineColor }}>
                  {field.key}
                </text>
              )}
              <text x={field.key ? 36 : 10} y={y} dominantBaseline="central" style={{ ...font, textDecoration: field.key === 'PK' ? 'underline' : undefined }}>
                {field.name}
              </text>
              {field.type && (
                <text x={shape.w - 10} y={y} textAnchor="end" dominantBaseline="central" style={{ ...font, opacity: 0.7 }}>
                  {field.type}
                </text>
              )}
            </g>
          )
        })}
    </g>
  )
}

interface ConnectorProps {
  edge: DiagramConnector
  from: DiagramShape
  to: DiagramShape
  /** Adds a wide transparent line that is easy to click. */
  interactive?: boolean
  editing?: boolean
}

export const ConnectorGraphic = memo(function ConnectorGraphic({ edge, from, to, interactive, editing }: ConnectorProps) {
  const route = routeConnector(edge, from, to)
  const width = edge.strokeWidth ?? DEFAULT_LINE_WIDTH
  const color = edge.stroke ?? INK
  const line: CSSProperties = { fill: 'none', stroke: color, strokeWidth: width, strokeLinejoin: 'round', strokeLinecap: 'round' }
  const ends = [
    ...markerParts(edge.start, route.start, route.startAngle, width),
    ...markerParts(edge.end, route.end, route.endAngle, width),
  ]
  const text = (content: string, at: { x: number; y: number }, size: number, cls: string) => (
    <text
      x={at.x}
      y={at.y}
      textAnchor="middle"
      dominantBaseline="central"
      className={cls}
      style={{ fill: INK, fontSize: size, paintOrder: 'stroke', stroke: CANVAS, strokeWidth: 4, strokeLinejoin: 'round' }}
    >
      {content}
    </text>
  )
  return (
    <g data-edge-id={edge.id} className="dg-edge">
      {interactive && <path d={route.d} className="dg-hit" data-ui="" style={{ fill: 'none', stroke: 'transparent', strokeWidth: 14 }} />}
      <path d={route.d} style={{ ...line, strokeDasharray: dashArray(connectorDash(edge), width) }} />
      {ends.map((part, i) => (
        <path
          key={i}
          d={part.d}
          style={{ ...line, strokeDasharray: undefined, fill: part.fill === 'line' ? color : part.fill === 'canvas' ? CANVAS : 'none' }}
        />
      ))}
      {edge.label && !editing && text(edge.label, route.label, LABEL_FONT_SIZE, 'dg-edge-label')}
      {edge.startText && text(edge.startText, route.startText, 11, 'dg-end-text')}
      {edge.endText && text(edge.endText, route.endText, 11, 'dg-end-text')}
    </g>
  )
})

/** Shapes and connectors set apart from the rest of the drawing (while a gesture changes them). */
export interface Lifted {
  shapes: ReadonlySet<string>
  edges: ReadonlySet<string>
}

interface ContentProps {
  diagram: Diagram
  interactive?: boolean
  /** The shape or connector whose text is being edited. */
  editingId?: string | null
  /** Leaves these out … */
  hide?: Lifted | null
  /** … or draws only these. */
  only?: Lifted | null
}

/** All shapes, then all connectors. */
export const DiagramContent = memo(function DiagramContent({ diagram, interactive, editingId, hide, only }: ContentProps) {
  const byId = new Map(diagram.nodes.map((s) => [s.id, s]))
  const drawn = (id: string, kind: keyof Lifted) => (only ? only[kind].has(id) : !hide?.[kind].has(id))
  return (
    // One font for every text of the drawing, the one its lines are measured in, whatever the page's font.
    <g className="dg-content" style={{ fontFamily: pageFontFamily() }}>
      <g className="dg-shapes">
        {diagram.nodes.map((shape) => drawn(shape.id, 'shapes') && <ShapeGraphic key={shape.id} shape={shape} editing={shape.id === editingId} />)}
      </g>
      <g className="dg-edges">
        {diagram.edges.map((edge) => {
          const from = byId.get(edge.from)
          const to = byId.get(edge.to)
          if (!from || !to || !drawn(edge.id, 'edges')) return null
          return <ConnectorGraphic key={edge.id} edge={edge} from={from} to={to} interactive={interactive} editing={edge.id === editingId} />
        })}
      </g>
    </g>
  )
})
