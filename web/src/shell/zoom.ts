// Page zoom arithmetic: steps, clamping, snapping and the smooth wheel gesture.

export const ZOOM_MIN = 0.25
export const ZOOM_MAX = 5
export const ZOOM_STEPS = [0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4, 5]

/** Wheel events further apart than this start a new gesture. */
export const GESTURE_GAP_MS = 400
const SNAP_DISTANCE = 0.035
const WHEEL_RATE = 0.003
const STEP_WHEEL_DELTA = 50

/** Clamped to 0.25..5 and kept to two decimals. */
export function clampZoom(factor: number): number {
  const clamped = Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, factor))
  return Math.round(clamped * 100) / 100
}

/** Continuous zoom lands on exactly 100% when it comes close. */
export function snapZoom(factor: number): number {
  return Math.abs(factor - 1) <= SNAP_DISTANCE + 1e-9 ? 1 : factor
}

export function readZoom(raw: string | null): number {
  if (raw === null || raw.trim() === '') return 1
  const value = Number(raw)
  return Number.isFinite(value) ? clampZoom(value) : 1
}

/** The next step more than 0.001 above the factor, or the factor itself at the top. */
export function stepUp(factor: number): number {
  return ZOOM_STEPS.find((step) => step > factor + 0.001) ?? factor
}

/** The next step more than 0.001 below the factor, or the factor itself at the bottom. */
export function stepDown(factor: number): number {
  return [...ZOOM_STEPS].reverse().find((step) => step < factor - 0.001) ?? factor
}

export type ZoomKeyAction = 'in' | 'out' | 'reset'

/** Ctrl (or Command) without Alt: "=" or "+" zooms in, "-" out, "0" back to 100%. */
export function zoomKeyAction(event: {
  key: string
  ctrlKey: boolean
  metaKey: boolean
  altKey: boolean
}): ZoomKeyAction | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null
  if (event.key === '=' || event.key === '+') return 'in'
  if (event.key === '-') return 'out'
  if (event.key === '0') return 'reset'
  return null
}

export function applyKeyAction(factor: number, action: ZoomKeyAction): number {
  if (action === 'in') return stepUp(factor)
  if (action === 'out') return stepDown(factor)
  return 1
}

export interface WheelInput {
  deltaY: number
  /** 0 pixels, 1 lines, 2 pages. */
  deltaMode: number
  timeStamp: number
}

/** Tracks one smooth wheel gesture: a run of events less than 400 ms apart. */
export class WheelGesture {
  private lastTime = Number.NEGATIVE_INFINITY
  private factor = 1

  /** The zoom after this wheel event, starting from the current factor. */
  next(current: number, event: WheelInput): number {
    const stepped = event.deltaMode !== 0 || Math.abs(event.deltaY) >= STEP_WHEEL_DELTA
    const startsGesture = event.timeStamp - this.lastTime >= GESTURE_GAP_MS
    this.lastTime = event.timeStamp
    if (stepped) {
      // The next smooth event starts a fresh gesture from wherever the step landed.
      this.lastTime = Number.NEGATIVE_INFINITY
      return event.deltaY < 0 ? stepUp(current) : event.deltaY > 0 ? stepDown(current) : current
    }
    if (startsGesture) this.factor = current
    this.factor = Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, this.factor * Math.exp(-event.deltaY * WHEEL_RATE)))
    return snapZoom(clampZoom(this.factor))
  }
}

/** Pinch on a Mac: the factor at gesture start times the gesture's scale. */
export function pinchZoom(startFactor: number, scale: number): number {
  return snapZoom(clampZoom(startFactor * scale))
}

/** The scroll offset that keeps the anchor point still when the zoom changes, on one axis. */
export function anchoredScroll(offset: number, anchor: number, padding: number, ratio: number): number {
  return (offset + anchor - padding) * ratio + padding - anchor
}
