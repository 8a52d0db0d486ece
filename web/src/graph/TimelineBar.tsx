// The bar at the bottom while the timeline runs: play/pause, stop, progress, date and count.

import type { TimelineState } from './useTimeline'
import type { Vertex } from './types'

const mediumDate = new Intl.DateTimeFormat(undefined, { dateStyle: 'medium' })

function dateOf(vertex: Vertex | undefined): string {
  const stamp = vertex?.note?.createdAt || vertex?.note?.updatedAt
  if (!stamp) return 'Starting…'
  const date = new Date(stamp)
  return Number.isNaN(date.getTime()) ? stamp : mediumDate.format(date)
}

export interface TimelineBarProps {
  state: TimelineState
  shown: number
  order: readonly Vertex[]
  onToggle: () => void
  onStop: () => void
}

export function TimelineBar({ state, shown, order, onToggle, onStop }: TimelineBarProps) {
  const total = order.length
  const button = 'flex h-7 w-7 items-center justify-center rounded-md hover:bg-slate-200 dark:hover:bg-slate-700'
  return (
    <div
      className="absolute bottom-10 left-1/2 z-10 flex w-[min(36rem,90%)] -translate-x-1/2 items-center gap-3 rounded-full border border-slate-200 bg-white/95 px-3 py-1.5 text-xs shadow-lg dark:border-slate-700 dark:bg-slate-900/95"
      data-testid="timeline-bar"
    >
      <button type="button" className={button} onClick={onToggle} title={state.playing ? 'Pause (Space)' : 'Resume (Space)'} aria-label={state.playing ? 'Pause (Space)' : 'Resume (Space)'}>
        {state.playing ? '❚❚' : '▶'}
      </button>
      <button type="button" className={button} onClick={onStop} title="Stop and show the whole graph" aria-label="Stop and show the whole graph">
        ■
      </button>
      <div className="h-1.5 flex-1 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-700" role="progressbar" aria-valuemin={0} aria-valuemax={total} aria-valuenow={shown}>
        <div className="h-full bg-accent-500" style={{ width: `${total ? (shown / total) * 100 : 0}%` }} />
      </div>
      <span className="w-28 truncate text-right">{shown > 0 ? dateOf(order[shown - 1]) : 'Starting…'}</span>
      <span className="tabular-nums text-slate-500 dark:text-slate-400">
        {shown}/{total}
      </span>
    </div>
  )
}
