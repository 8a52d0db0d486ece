// A chart's drawing as SVG, with its legend underneath.

import type { ChartData, ChartKind } from '../body/chart-data'
import { HEIGHT, WIDTH, drawChart, type Shape } from './geometry'

function ShapeElement({ shape }: { shape: Shape }) {
  switch (shape.kind) {
    case 'line':
      return <line x1={shape.x1} y1={shape.y1} x2={shape.x2} y2={shape.y2} className={shape.role === 'axis' ? 'chart-axis' : 'chart-grid'} />
    case 'rect':
      return (
        <rect x={shape.x} y={shape.y} width={shape.width} height={shape.height} rx={1.5} style={{ fill: shape.colour }}>
          <title>{shape.title}</title>
        </rect>
      )
    case 'circle':
      return (
        <circle cx={shape.cx} cy={shape.cy} r={shape.r} style={{ fill: shape.colour }}>
          <title>{shape.title}</title>
        </circle>
      )
    case 'path':
      return (
        <path
          d={shape.d}
          className={shape.colour === 'none' ? 'chart-grid' : undefined}
          style={shape.colour === 'none' ? { fill: 'none' } : { fill: shape.colour, fillOpacity: shape.fillOpacity, stroke: shape.strokeWidth ? shape.colour : 'none', strokeWidth: shape.strokeWidth, strokeLinejoin: 'round' }}
        >
          {shape.title && <title>{shape.title}</title>}
        </path>
      )
    case 'text':
      return (
        <text x={shape.x} y={shape.y} textAnchor={shape.anchor} className={`chart-text chart-${shape.role}`}>
          {shape.text}
        </text>
      )
  }
}

export function ChartSvg({ kind, data, label }: { kind: ChartKind; data: ChartData; label: string }) {
  const drawing = drawChart(kind, data)
  return (
    <div className="chart-drawing">
      <svg viewBox={`0 0 ${WIDTH} ${HEIGHT}`} role="img" aria-label={label} className="block h-auto w-full">
        {drawing.shapes.map((shape, i) => (
          <ShapeElement key={i} shape={shape} />
        ))}
      </svg>
      {drawing.legend.length > 0 && (
        <div className="chart-legend mt-1 flex flex-wrap justify-center gap-x-4 gap-y-1 text-xs text-slate-600 dark:text-slate-300" data-testid="chart-legend">
          {drawing.legend.map((item, i) => (
            <span key={i} className="inline-flex items-center gap-1.5">
              <span className="inline-block h-2.5 w-2.5 rounded-sm" style={{ background: item.colour }} />
              {item.name}
            </span>
          ))}
        </div>
      )}
    </div>
  )
}
