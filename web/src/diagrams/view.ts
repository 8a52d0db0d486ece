// The canvas view: a zoom between 0.2 and 4 and a pan, and the rules that fit content into it.

import type { Box, Point } from './geometry'

export interface View {
  zoom: number
  /** Where the diagram's origin lies on screen, in canvas pixels. */
  panX: number
  panY: number
}

export const MIN_ZOOM = 0.2
export const MAX_ZOOM = 4
export const ZOOM_STEP = 1.2
export const WHEEL_ZOOM_RATE = 0.0015

export interface Size {
  width: number
  height: number
}

export function clampZoom(zoom: number): number {
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom))
}

export function toScreen(view: View, p: Point): Point {
  return { x: p.x * view.zoom + view.panX, y: p.y * view.zoom + view.panY }
}

export function toDiagram(view: View, p: Point): Point {
  return { x: (p.x - view.panX) / view.zoom, y: (p.y - view.panY) / view.zoom }
}

/** A new zoom that keeps the diagram point under `anchor` (screen) in place. */
export function zoomAbout(view: View, zoom: number, anchor: Point): View {
  const next = clampZoom(zoom)
  const at = toDiagram(view, anchor)
  return { zoom: next, panX: anchor.x - at.x * next, panY: anchor.y - at.y * next }
}

/** Ctrl+wheel: e^(−deltaY × 0.0015) about the pointer. */
export function wheelZoom(view: View, deltaY: number, anchor: Point): View {
  return zoomAbout(view, view.zoom * Math.exp(-deltaY * WHEEL_ZOOM_RATE), anchor)
}

/** The content centred in the canvas with a margin, at a zoom of at most `maxZoom`. */
export function fitView(content: Box | null, size: Size, margin: number, maxZoom: number): View {
  if (!content) return { zoom: 1, panX: size.width / 2, panY: size.height / 2 }
  const w = Math.max(content.w + 2 * margin, 1)
  const h = Math.max(content.h + 2 * margin, 1)
  const zoom = clampZoom(Math.min(maxZoom, size.width / w, size.height / h))
  return centreOn(content, size, zoom)
}

export function centreOn(content: Box, size: Size, zoom: number): View {
  return {
    zoom,
    panX: size.width / 2 - (content.x + content.w / 2) * zoom,
    panY: size.height / 2 - (content.y + content.h / 2) * zoom,
  }
}

export const FIT_MARGIN = 40
export const FIT_MAX_ZOOM = 1.5
export const SELECTION_MARGIN = 80
export const SELECTION_MAX_ZOOM = 2

/** On opening: 100 % when the content fits (with the fit margin), otherwise fitted at no more than 1. */
export function openingView(content: Box | null, size: Size): View {
  if (!content) return { zoom: 1, panX: FIT_MARGIN, panY: FIT_MARGIN }
  const fits = content.w + 2 * FIT_MARGIN <= size.width && content.h + 2 * FIT_MARGIN <= size.height
  return fits ? centreOn(content, size, 1) : fitView(content, size, FIT_MARGIN, 1)
}

/** The diagram point at the canvas's centre. */
export function viewCenter(view: View, size: Size): Point {
  return toDiagram(view, { x: size.width / 2, y: size.height / 2 })
}
