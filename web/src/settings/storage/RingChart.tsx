// The storage ring chart. A hovered or focused category (here or in the list beside it) moves
// its segment outward with a shadow; a lone segment grows instead.

import { formatBytes } from '../../shell/format'
import { LONE_HOVER_SCALE, RING, dashFor, hoverShift, ringSegments } from './ringGeometry'
import { EMPTY_RING_COLOR, shareText, type ShownCategory } from './storageModel'

interface RingChartProps {
  categories: readonly ShownCategory[]
  total: number
  label: string
  dark: boolean
  hovered: string | null
  onHover: (id: string | null) => void
}

const MOTION = 'transition-[transform,filter] duration-700 ease-[cubic-bezier(0.45,0,0.25,1)] motion-reduce:transition-none'

export function RingChart({ categories, total, label, dark, hovered, onHover }: RingChartProps) {
  const segments = ringSegments(categories)
  const byId = new Map(categories.map((c) => [c.id, c]))
  const active = hovered ? byId.get(hovered) : undefined
  const { center, radius, stroke, size } = RING
  const ringCircle = { cx: center, cy: center, r: radius, fill: 'none', strokeWidth: stroke }

  return (
    <div className="relative h-[200px] w-[200px] shrink-0" data-testid="storage-chart">
      <svg viewBox={`0 0 ${size} ${size}`} width={size} height={size} role="img" aria-label={label} className="overflow-visible">
        {segments.length === 0 ? (
          <circle {...ringCircle} stroke={dark ? EMPTY_RING_COLOR.dark : EMPTY_RING_COLOR.light} />
        ) : (
          segments.map((segment) => {
            const category = byId.get(segment.id)
            if (!category) return null
            const lifted = hovered === segment.id
            const { dx, dy } = hoverShift(segment.midAngle)
            const { dashArray, dashOffset } = dashFor(segment)
            const transform = !lifted ? 'none' : segments.length === 1 ? `scale(${LONE_HOVER_SCALE})` : `translate(${dx}px, ${dy}px)`
            return (
              <g
                key={segment.id}
                data-segment={segment.id}
                className={MOTION}
                style={{
                  transform,
                  transformOrigin: `${center}px ${center}px`,
                  filter: lifted ? 'drop-shadow(0 2px 4px rgb(15 23 42 / 0.35))' : 'drop-shadow(0 0 0 rgb(15 23 42 / 0))',
                }}
                onMouseEnter={() => onHover(segment.id)}
                onMouseLeave={() => onHover(null)}
              >
                <circle
                  {...ringCircle}
                  stroke={dark ? category.color.dark : category.color.light}
                  strokeDasharray={dashArray}
                  strokeDashoffset={dashOffset}
                  // A circle's path begins at three o'clock; turned back a quarter it begins at the top.
                  transform={`rotate(-90 ${center} ${center})`}
                >
                  <title>{`${category.label}: ${formatBytes(category.bytes)}`}</title>
                </circle>
              </g>
            )
          })
        )}
      </svg>
      <div className="pointer-events-none absolute inset-0 flex flex-col items-center justify-center text-center" aria-hidden="true">
        <div className="text-xs text-slate-500 dark:text-slate-400">{active ? active.label : 'Total'}</div>
        <div className="text-lg font-semibold tabular-nums text-slate-900 dark:text-slate-100">
          {formatBytes(active ? active.bytes : total)}
        </div>
        {active && <div className="text-xs text-slate-500 dark:text-slate-400">{shareText(active.bytes, total)} of total</div>}
      </div>
    </div>
  )
}
