// ZoomController: turns keys, Ctrl+wheel and pinch gestures into the page zoom, applies it
// once per animation frame as --page-zoom, keeps the reading position, stores the factor and
// shows the percentage indicator.
//
// The editor marks its scroll area with `data-zoom-scroll` (and `data-zoom-wrap` when its
// lines wrap); the top-level blocks of its document are the children of `[data-zoom-doc]`.

import { PrefKey } from './prefs'
import { prefs } from './preferences'
import { WheelGesture, anchoredScroll, applyKeyAction, pinchZoom, readZoom, zoomKeyAction } from './zoom'
import { isMac } from './keys'

export const INDICATOR_MS = 900

export interface IndicatorState {
  percent: number
  /** Raised each time the indicator is shown, so the same percentage shows again. */
  serial: number
}

type Listener = () => void

class ZoomController {
  private factor = 1
  private pending: number | null = null
  private frame: number | null = null
  private indicator: IndicatorState | null = null
  private readonly listeners = new Set<Listener>()
  private readonly gesture = new WheelGesture()
  private pinchStart = 1
  private pointerY: number | null = null
  private installed = false

  get current(): number {
    return this.factor
  }

  /** Reads the stored zoom and installs the handlers, once. */
  install(): void {
    if (this.installed) return
    this.installed = true
    this.factor = readZoom(prefs.get(PrefKey.zoom))
    if (this.factor !== 1) document.documentElement.style.setProperty('--page-zoom', String(this.factor))

    window.addEventListener('keydown', (event) => {
      const action = zoomKeyAction(event)
      if (!action) return
      event.preventDefault()
      this.request(applyKeyAction(this.target(), action))
    })
    window.addEventListener(
      'wheel',
      (event) => {
        if (!(event.ctrlKey || (isMac() && event.metaKey))) return
        // The page's own zoom replaces the browser's.
        event.preventDefault()
        this.pointerY = event.clientY
        this.request(this.gesture.next(this.target(), event))
      },
      { passive: false },
    )
    window.addEventListener('mousemove', (event) => (this.pointerY = event.clientY), { passive: true })
    // WebKit's pinch gestures on a Mac.
    window.addEventListener('gesturestart', (event) => {
      event.preventDefault()
      this.pinchStart = this.target()
    })
    window.addEventListener('gesturechange', (event) => {
      event.preventDefault()
      const scale = (event as Event & { scale?: number }).scale ?? 1
      this.request(pinchZoom(this.pinchStart, scale))
    })
  }

  subscribe(listener: Listener): () => void {
    this.listeners.add(listener)
    return () => this.listeners.delete(listener)
  }

  indicatorState(): IndicatorState | null {
    return this.indicator
  }

  /** Asks for a new factor; changes within one frame collapse into one. */
  request(factor: number): void {
    if (factor === this.target()) {
      if (this.pending === null) this.showIndicator()
      return
    }
    this.pending = factor
    if (this.frame === null) this.frame = requestAnimationFrame(() => this.commit())
  }

  /** The factor the next frame will show. */
  private target(): number {
    return this.pending ?? this.factor
  }

  private commit(): void {
    this.frame = null
    const next = this.pending
    this.pending = null
    if (next === null || next === this.factor) return
    const previous = this.factor
    this.factor = next
    const apply = () => document.documentElement.style.setProperty('--page-zoom', String(next))
    const area = document.querySelector<HTMLElement>('[data-zoom-scroll]')
    if (!area) apply()
    else if (area.hasAttribute('data-zoom-wrap')) keepBlockInPlace(area, this.pointerY, apply)
    else keepAnchorInPlace(area, this.pointerY, next / previous, apply)
    prefs.set(PrefKey.zoom, String(next))
    this.showIndicator()
  }

  private showIndicator(): void {
    this.indicator = { percent: Math.round(this.factor * 100), serial: (this.indicator?.serial ?? 0) + 1 }
    for (const listener of this.listeners) listener()
  }
}

/** The caret's rectangle when it is visible inside the scroll area. */
function visibleCaret(area: HTMLElement): DOMRect | null {
  const selection = window.getSelection()
  if (!selection || selection.rangeCount === 0) return null
  const range = selection.getRangeAt(0)
  if (!area.contains(range.startContainer)) return null
  const rect = range.getClientRects()[0] ?? range.getBoundingClientRect()
  const box = area.getBoundingClientRect()
  if (!rect || (rect.top === 0 && rect.height === 0)) return null
  return rect.top >= box.top && rect.bottom <= box.bottom ? rect : null
}

/** Wrapped lines: the block under the caret (or pointer) stays at the same height on screen. */
function keepBlockInPlace(area: HTMLElement, pointerY: number | null, apply: () => void): void {
  const box = area.getBoundingClientRect()
  const caret = visibleCaret(area)
  const y = caret ? caret.top : Math.min(box.bottom, Math.max(box.top, pointerY ?? box.top))
  const blocks = Array.from(area.querySelector('[data-zoom-doc]')?.children ?? []) as HTMLElement[]
  const block = blocks.find((b) => {
    const r = b.getBoundingClientRect()
    return y >= r.top && y <= r.bottom
  })
  const before = block?.getBoundingClientRect()
  const fraction = before && before.height > 0 ? (y - before.top) / before.height : 0
  apply()
  area.scrollLeft = 0
  if (caret) {
    const after = visibleCaretAnywhere()
    if (after) area.scrollTop += after.top - caret.top
    return
  }
  if (!block || !before) return
  const after = block.getBoundingClientRect()
  area.scrollTop += after.top + fraction * after.height - y
}

function visibleCaretAnywhere(): DOMRect | null {
  const selection = window.getSelection()
  if (!selection || selection.rangeCount === 0) return null
  const range = selection.getRangeAt(0)
  return range.getClientRects()[0] ?? range.getBoundingClientRect()
}

/** Unwrapped lines: zoom about the caret, or the left edge at the pointer's height. */
function keepAnchorInPlace(area: HTMLElement, pointerY: number | null, ratio: number, apply: () => void): void {
  const box = area.getBoundingClientRect()
  const style = getComputedStyle(area)
  const padLeft = parseFloat(style.paddingLeft) || 0
  const padTop = parseFloat(style.paddingTop) || 0
  const caret = visibleCaret(area)
  const anchorX = caret ? caret.left - box.left : 0
  const anchorY = caret ? caret.top - box.top : Math.max(0, (pointerY ?? box.top) - box.top)
  const left = anchoredScroll(area.scrollLeft, anchorX, padLeft, ratio)
  const top = anchoredScroll(area.scrollTop, anchorY, padTop, ratio)
  apply()
  area.scrollLeft = left
  area.scrollTop = top
}

export const zoomController = new ZoomController()
