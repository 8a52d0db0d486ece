// The drawing as the page shows it: fitted into the block with 20 units of margin, never
// enlarged beyond its own size.

import { boxCenter, inflate } from '../geometry'
import type { Diagram } from '../model'
import { DiagramContent } from '../drawing/Drawing'
import { contentBounds } from '../drawing/exportImage'

export const INLINE_MARGIN = 20

export default function InlineDrawing({ diagram, width, height }: { diagram: Diagram; width: number; height: number }) {
  const bounds = contentBounds(diagram)
  if (!bounds) return null
  const content = inflate(bounds, INLINE_MARGIN)
  const scale = Math.min(1, width / content.w, height / content.h)
  const c = boxCenter(content)
  const w = width / scale
  const h = height / scale
  return (
    <svg
      className="block h-full w-full"
      viewBox={`${c.x - w / 2} ${c.y - h / 2} ${w} ${h}`}
      preserveAspectRatio="xMidYMid meet"
      role="img"
      aria-label="Diagram"
      data-testid="diagram-drawing"
    >
      <DiagramContent diagram={diagram} />
    </svg>
  )
}
