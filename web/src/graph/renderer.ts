// Drawing one frame of the graph on a canvas: links (dotted for links written in pages, with
// optional arrow heads), nodes filled with their group or kind colour (missing pages hollow),
// the hover focus that fades everything not linked to the hovered node, and the labels.
// Links and nodes are drawn in world units in a few batched paths; labels in screen pixels.

import type { Camera } from './camera'
import type { Palette } from './palette'
import type { Vertex } from './types'

export interface Display {
  showArrows: boolean
  textFade: number
  nodeSize: number
  linkThickness: number
}

export interface Scene {
  /** Positions, indexed like `vertices`. */
  x: Float64Array
  y: Float64Array
  vertices: readonly Vertex[]
  /** Link ends as indices, and whether each link is written in a page (drawn dotted). */
  source: Int32Array
  target: Int32Array
  dotted: Uint8Array
  radius: Float64Array
  labels: readonly string[]
  camera: Camera
  /** The canvas size in CSS pixels and the device pixel ratio. */
  width: number
  height: number
  dpr: number
  /** The hovered or dragged node, or −1. */
  hover: number
  /** 1 for the last hovered node and its neighbours; kept while the focus eases back to 0. */
  near: Uint8Array
  centre: number
  /** The hover focus, easing between 0 and 1. */
  focus: number
  display: Display
  palette: Palette
  compact: boolean
}

const LABEL_MAX = 40
/** Dotted links show their dots from this spacing on screen, in pixels. */
const MIN_DOT_SPACING = 3
/** Nodes narrower than this radius on screen, in pixels, are drawn as squares. */
const TINY_NODE = 1.25

/** A label longer than 40 characters shows its first 38 and an ellipsis. */
export function labelText(label: string): string {
  const chars = [...label]
  return chars.length > LABEL_MAX ? `${chars.slice(0, LABEL_MAX - 2).join('')}…` : label
}

/** A node's radius in world units: larger with more links, a little larger for notebooks. */
export function nodeRadius(vertex: Vertex, nodeSize: number): number {
  return Math.max(2, (3 + Math.sqrt(vertex.degree) * 1.6 + (vertex.kind === 'notebook' ? 1.5 : 0)) * nodeSize)
}

/** How visible ordinary labels are at a zoom: they fade in between t and 1.5 t. */
export function labelOpacity(zoom: number, textFade: number, compact: boolean): number {
  const t = 1.05 * 2 ** (textFade * 0.6) * (compact ? 1.3 : 1)
  return Math.min(1, Math.max(0, (zoom - t) / (0.5 * t)))
}

export function drawScene(ctx: CanvasRenderingContext2D, s: Scene): void {
  const { camera: cam, width, height, dpr } = s
  ctx.setTransform(1, 0, 0, 1, 0, 0)
  ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height)
  if (s.vertices.length === 0) return
  const zoom = cam.zoom
  ctx.setTransform(dpr * zoom, 0, 0, dpr * zoom, dpr * (width / 2 - cam.x * zoom), dpr * (height / 2 - cam.y * zoom))
  // The visible part of the world, with room for the largest nodes.
  const pad = 40 / zoom
  const view = {
    minX: cam.x - width / 2 / zoom - pad,
    maxX: cam.x + width / 2 / zoom + pad,
    minY: cam.y - height / 2 / zoom - pad,
    maxY: cam.y + height / 2 / zoom + pad,
  }
  drawLinks(ctx, s, view)
  drawNodes(ctx, s, view)
  drawLabels(ctx, s)
}

interface View {
  minX: number
  maxX: number
  minY: number
  maxY: number
}

function drawLinks(ctx: CanvasRenderingContext2D, s: Scene, view: View): void {
  const { x, y, radius, source, target, dotted } = s
  const width = Math.max(0.9 * s.display.linkThickness, 0.5 / s.camera.zoom)
  const arrow = s.display.showArrows ? 3.5 + 1.5 * s.display.linkThickness : 0
  const focusing = s.hover >= 0
  // Batches: [plain, dotted] × [ordinary, touching the hovered node].
  const lines = [new Path2D(), new Path2D(), new Path2D(), new Path2D()]
  const heads = [new Path2D(), new Path2D()]
  const used = [false, false, false, false]
  for (let k = 0; k < source.length; k++) {
    const a = source[k]
    const b = target[k]
    const ax = x[a]
    const ay = y[a]
    const bx = x[b]
    const by = y[b]
    if ((ax < view.minX && bx < view.minX) || (ax > view.maxX && bx > view.maxX)) continue
    if ((ay < view.minY && by < view.minY) || (ay > view.maxY && by > view.maxY)) continue
    const dx = bx - ax
    const dy = by - ay
    const length = Math.sqrt(dx * dx + dy * dy)
    if (length <= radius[a] + radius[b]) continue
    const ux = dx / length
    const uy = dy / length
    const hot = focusing && (a === s.hover || b === s.hover) ? 1 : 0
    const batch = hot * 2 + dotted[k]
    const endX = bx - ux * radius[b]
    const endY = by - uy * radius[b]
    const lineEnd = arrow > 0 ? arrow * (hot ? 1.3 : 1) : 0
    lines[batch].moveTo(ax + ux * radius[a], ay + uy * radius[a])
    lines[batch].lineTo(endX - ux * lineEnd * 0.8, endY - uy * lineEnd * 0.8)
    used[batch] = true
    if (arrow > 0) {
      const size = lineEnd
      const head = heads[hot]
      head.moveTo(endX, endY)
      head.lineTo(endX - ux * size - uy * size * 0.5, endY - uy * size + ux * size * 0.5)
      head.lineTo(endX - ux * size + uy * size * 0.5, endY - uy * size - ux * size * 0.5)
      head.closePath()
    }
  }
  ctx.lineCap = 'round'
  for (let batch = 0; batch < 4; batch++) {
    if (!used[batch]) continue
    const hot = batch >= 2
    const w = hot ? width * 1.6 : width
    const alpha = hot ? 1 : 1 - 0.85 * s.focus
    // Round dots every 3.2 widths for links written in pages. Dots closer than a few pixels
    // cannot be told apart, and dashing thousands of links costs far more than drawing them:
    // those are drawn as lighter solid lines.
    const dots = batch % 2 === 1 && 3.2 * w * s.camera.zoom >= MIN_DOT_SPACING
    ctx.globalAlpha = batch % 2 === 1 && !dots ? alpha * 0.5 : alpha
    ctx.strokeStyle = hot ? s.palette.accent : s.palette.link
    ctx.lineWidth = w
    ctx.setLineDash(dots ? [0, 3.2 * w] : [])
    ctx.stroke(lines[batch])
  }
  ctx.setLineDash([])
  if (arrow > 0) {
    for (let hot = 0; hot < 2; hot++) {
      ctx.globalAlpha = hot ? 1 : 1 - 0.85 * s.focus
      ctx.fillStyle = hot ? s.palette.accent : s.palette.link
      ctx.fill(heads[hot])
    }
  }
  ctx.globalAlpha = 1
}

function drawNodes(ctx: CanvasRenderingContext2D, s: Scene, view: View): void {
  const { x, y, radius, vertices } = s
  const zoom = s.camera.zoom
  const faded = 1 - 0.8 * s.focus
  const focusing = s.focus > 0
  if (s.centre >= 0) {
    ctx.globalAlpha = 0.4
    ctx.fillStyle = s.palette.accent
    ctx.beginPath()
    ctx.arc(x[s.centre], y[s.centre], radius[s.centre] + 3, 0, 2 * Math.PI)
    ctx.fill()
  }
  // One batch per colour and opacity (the first character of the key); missing pages are outlines.
  const fills = new Map<string, number[]>()
  const rings = new Map<string, number[]>()
  const add = (map: Map<string, number[]>, key: string, i: number) => {
    const list = map.get(key)
    if (list) list.push(i)
    else map.set(key, [i])
  }
  for (let i = 0; i < vertices.length; i++) {
    const r = radius[i]
    if (x[i] + r < view.minX || x[i] - r > view.maxX || y[i] + r < view.minY || y[i] - r > view.maxY) continue
    const v = vertices[i]
    const dim = focusing && !s.near[i] ? '1' : '0'
    if (v.kind === 'missing') {
      add(rings, dim + (i === s.hover ? s.palette.accent : s.palette.kinds.missing), i)
      continue
    }
    const colour = i === s.hover || i === s.centre ? s.palette.accent : (v.group ?? s.palette.kinds[v.kind])
    add(fills, dim + colour, i)
  }
  for (const [key, list] of fills) {
    ctx.globalAlpha = key[0] === '1' ? faded : 1
    ctx.fillStyle = key.slice(1)
    const path = new Path2D()
    for (const i of list) {
      const r = radius[i]
      // A node about a pixel wide looks the same as a square of its area, which is far
      // cheaper to draw when thousands of nodes fill the view.
      if (r * zoom < TINY_NODE) ctx.fillRect(x[i] - r * 0.886, y[i] - r * 0.886, r * 1.772, r * 1.772)
      else {
        path.moveTo(x[i] + r, y[i])
        path.arc(x[i], y[i], r, 0, 2 * Math.PI)
      }
    }
    ctx.fill(path)
  }
  ctx.lineWidth = Math.max(1.2, 1 / zoom)
  for (const [key, list] of rings) {
    ctx.globalAlpha = key[0] === '1' ? faded : 1
    ctx.strokeStyle = key.slice(1)
    const path = new Path2D()
    for (const i of list) {
      path.moveTo(x[i] + radius[i], y[i])
      path.arc(x[i], y[i], radius[i], 0, 2 * Math.PI)
    }
    ctx.stroke(path)
  }
  ctx.globalAlpha = 1
}

function drawLabels(ctx: CanvasRenderingContext2D, s: Scene): void {
  const { x, y, radius, vertices, camera: cam, width, height } = s
  const base = labelOpacity(cam.zoom, s.display.textFade, s.compact)
  const focusing = s.focus > 0
  if (base === 0 && s.centre < 0 && s.hover < 0) return
  const size = s.compact ? 10 : 12
  ctx.setTransform(s.dpr, 0, 0, s.dpr, 0, 0)
  ctx.font = `${size}px Inter, system-ui, sans-serif`
  ctx.textAlign = 'center'
  ctx.textBaseline = 'top'
  ctx.lineJoin = 'round'
  ctx.lineWidth = 3
  ctx.strokeStyle = s.palette.halo
  ctx.fillStyle = s.palette.label
  const faded = 1 - 0.8 * s.focus
  for (let i = 0; i < vertices.length; i++) {
    const always = i === s.centre || (s.hover >= 0 && s.near[i] === 1)
    let alpha = always ? 1 : base
    if (alpha === 0) continue
    if (!always && focusing) alpha *= faded
    if (vertices[i].kind === 'missing') alpha *= 0.6
    const sx = (x[i] - cam.x) * cam.zoom + width / 2
    const sy = (y[i] - cam.y) * cam.zoom + height / 2 + radius[i] * cam.zoom + 3
    if (sx < -200 || sx > width + 200 || sy < -40 || sy > height + 40) continue
    ctx.globalAlpha = alpha
    // The small graph beside a page cannot be panned to read a cut label: its labels stay
    // whole inside the canvas, shortened with "…" when wider than it.
    const label = s.compact ? fitLabel(ctx, s.labels[i], width - 2 * LABEL_MARGIN) : s.labels[i]
    const lx = s.compact ? labelCentre(sx, ctx.measureText(label).width, width) : sx
    ctx.strokeText(label, lx, sy)
    ctx.fillText(label, lx, sy)
  }
  ctx.globalAlpha = 1
}

const LABEL_MARGIN = 2

/** The text shortened with "…" until it is at most `room` pixels wide. */
function fitLabel(ctx: CanvasRenderingContext2D, text: string, room: number): string {
  if (ctx.measureText(text).width <= room) return text
  let end = text.length
  while (end > 1 && ctx.measureText(`${text.slice(0, end)}…`).width > room) end--
  return `${text.slice(0, end)}…`
}

/** Where a label `textWidth` wide centred under `sx` is drawn so that it stays inside `canvasWidth`. */
export function labelCentre(sx: number, textWidth: number, canvasWidth: number): number {
  const half = textWidth / 2 + LABEL_MARGIN
  if (half * 2 >= canvasWidth) return canvasWidth / 2
  return Math.min(Math.max(sx, half), canvasWidth - half)
}
