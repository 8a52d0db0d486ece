import { useEffect, useState, useSyncExternalStore } from 'react'
import { INDICATOR_MS, zoomController } from './zoomController'

/** The percentage, centred at the top, for 900 ms after each zoom, then a 0.2 s fade. */
export function ZoomIndicator() {
  const state = useSyncExternalStore(
    (listener) => zoomController.subscribe(listener),
    () => zoomController.indicatorState(),
  )
  const [phase, setPhase] = useState<'hidden' | 'shown' | 'fading'>('hidden')

  useEffect(() => {
    if (!state) return
    setPhase('shown')
    const fade = setTimeout(() => setPhase('fading'), INDICATOR_MS)
    const hide = setTimeout(() => setPhase('hidden'), INDICATOR_MS + 200)
    return () => {
      clearTimeout(fade)
      clearTimeout(hide)
    }
  }, [state])

  if (!state || phase === 'hidden') return null
  return (
    <div
      role="status"
      data-testid="zoom-indicator"
      className={`no-print pointer-events-none fixed top-3 left-1/2 z-[60] -translate-x-1/2 rounded-full bg-slate-900/85 px-3 py-1 text-sm font-medium text-white shadow-lg dark:bg-slate-100/90 dark:text-slate-900 ${
        phase === 'fading' ? 'zoom-indicator-fade' : ''
      }`}
    >
      {state.percent}%
    </div>
  )
}
