// A small picture of a connector end: a line ending in the marker, with its text above.

import { INK } from '../colors'
import { markerParts } from '../markers'
import type { Marker } from '../model'

export function MarkerPicture({ marker, text, width = 44 }: { marker: Marker; text?: string; width?: number }) {
  const parts = markerParts(marker, { x: width - 3, y: 14 }, 0, 1.5)
  return (
    <svg width={width} height={22} viewBox={`0 0 ${width} 22`} className="dg-root shrink-0" aria-hidden="true">
      <path d={`M3 14 H${width - 3}`} style={{ stroke: INK, strokeWidth: 1.5, fill: 'none' }} />
      {parts.map((part, i) => (
        <path key={i} d={part.d} style={{ stroke: INK, strokeWidth: 1.5, fill: part.fill === 'line' ? INK : part.fill === 'canvas' ? 'var(--dg-canvas)' : 'none' }} />
      ))}
      {text && (
        <text x={width - 14} y={6} textAnchor="middle" dominantBaseline="central" style={{ fill: INK, fontSize: 9 }}>
          {text}
        </text>
      )}
    </svg>
  )
}
