// The view onto the graph: which world point sits at the centre of the canvas and how far it
// is zoomed. Pure functions; the engine holds the current camera.

export interface Camera {
  x: number
  y: number
  zoom: number
}

export interface Bounds {
  minX: number
  minY: number
  maxX: number
  maxY: number
}

export const MIN_ZOOM = 0.05
export const MAX_WHEEL_ZOOM = 8

export interface ViewLimits {
  /** Space kept free around the nodes when fitting, in CSS pixels. */
  margin: number
  /** The closest a fit may zoom in. */
  maxFitZoom: number
  /** The zoom of the first view, before anything is fitted. */
  firstZoom: number
}

export const FULL_VIEW: ViewLimits = { margin: 60, maxFitZoom: 2.2, firstZoom: 1 }
export const COMPACT_VIEW: ViewLimits = { margin: 24, maxFitZoom: 1.6, firstZoom: 0.8 }

export const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value))

export function toWorld(cam: Camera, width: number, height: number, sx: number, sy: number): [number, number] {
  return [(sx - width / 2) / cam.zoom + cam.x, (sy - height / 2) / cam.zoom + cam.y]
}

export function toScreen(cam: Camera, width: number, height: number, wx: number, wy: number): [number, number] {
  return [(wx - cam.x) * cam.zoom + width / 2, (wy - cam.y) * cam.zoom + height / 2]
}

/**
 * How much one wheel event zooms: line and page units (mouse wheels) move in big steps;
 * pixel deltas come from touchpads, where Ctrl marks a pinch.
 */
export function wheelFactor(deltaY: number, deltaMode: number, ctrl: boolean): number {
  if (deltaMode !== 0) return Math.exp(-deltaY * 0.05)
  return Math.exp(-deltaY * (ctrl ? 0.01 : 0.0015))
}

/** Zooms by `factor` keeping the world point under (sx, sy) where it is. */
export function zoomAbout(cam: Camera, width: number, height: number, sx: number, sy: number, factor: number): Camera {
  const zoom = clamp(cam.zoom * factor, MIN_ZOOM, MAX_WHEEL_ZOOM)
  const [wx, wy] = toWorld(cam, width, height, sx, sy)
  return { zoom, x: wx - (sx - width / 2) / zoom, y: wy - (sy - height / 2) / zoom }
}

/** The camera that shows all of `bounds` with the margin around it. */
export function fitCamera(bounds: Bounds, width: number, height: number, limits: ViewLimits): Camera {
  const w = Math.max(bounds.maxX - bounds.minX, 1e-6)
  const h = Math.max(bounds.maxY - bounds.minY, 1e-6)
  const room = (size: number) => Math.max(size - 2 * limits.margin, 1)
  const zoom = clamp(Math.min(room(width) / w, room(height) / h), MIN_ZOOM, limits.maxFitZoom)
  return { x: (bounds.minX + bounds.maxX) / 2, y: (bounds.minY + bounds.maxY) / 2, zoom }
}

/** One step of easing toward `target`: 12 % of the remaining way. */
export function easeCamera(cam: Camera, target: Camera, rate = 0.12): Camera {
  return {
    x: cam.x + (target.x - cam.x) * rate,
    y: cam.y + (target.y - cam.y) * rate,
    zoom: cam.zoom + (target.zoom - cam.zoom) * rate,
  }
}

/** The bounds of the first `n` points; null when there are none. */
export function pointBounds(x: Float64Array, y: Float64Array, n: number): Bounds | null {
  if (n === 0) return null
  const b: Bounds = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity }
  for (let i = 0; i < n; i++) {
    if (x[i] < b.minX) b.minX = x[i]
    if (x[i] > b.maxX) b.maxX = x[i]
    if (y[i] < b.minY) b.minY = y[i]
    if (y[i] > b.maxY) b.maxY = y[i]
  }
  return b
}
