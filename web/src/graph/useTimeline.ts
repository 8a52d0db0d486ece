// Playing the timeline: a tick every 50 ms while playing; at the end the whole graph returns.

import { useCallback, useEffect, useState } from 'react'
import { TIMELINE_TICK_MS, timelineShown } from './timeline'

export interface TimelineState {
  ticks: number
  playing: boolean
}

export interface Timeline {
  /** Null while the whole graph shows. */
  state: TimelineState | null
  /** How many of the notes show. */
  shown: number
  /** Play from the start, pause, or resume. */
  toggle: () => void
  stop: () => void
}

export function useTimeline(notes: number): Timeline {
  const [state, setState] = useState<TimelineState | null>(null)
  const playing = state?.playing ?? false

  useEffect(() => {
    if (!playing) return
    const timer = setInterval(
      () =>
        setState((s) => {
          if (!s) return s
          const ticks = s.ticks + 1
          return timelineShown(notes, ticks) >= notes ? null : { ...s, ticks }
        }),
      TIMELINE_TICK_MS,
    )
    return () => clearInterval(timer)
  }, [playing, notes])

  const toggle = useCallback(() => setState((s) => (s === null ? { ticks: 0, playing: true } : { ...s, playing: !s.playing })), [])
  const stop = useCallback(() => setState(null), [])
  return { state, shown: state ? timelineShown(notes, state.ticks) : notes, toggle, stop }
}
