// The outline of each shape kind as SVG path data in the shape's own box (0,0)–(w,h): the
// filled body, the extra lines drawn over it, and the box its text is written in.

import type { Box } from './geometry'
import type { ShapeKind } from './model'

export interface Outline {
  body: string
  /** Lines drawn over the body without fill (folds, inner edges). */
  lines?: string
}

const n = (v: number) => Math.round(v * 100) / 100

function poly(points: [number, number][]): string {
  return points.map(([x, y], i) => `${i ? 'L' : 'M'}${n(x)} ${n(y)}`).join(' ') + ' Z'
}

function roundedRect(w: number, h: number, r: number): string {
  const q = Math.min(r, w / 2, h / 2)
  return `M${n(q)} 0 H${n(w - q)} A${n(q)} ${n(q)} 0 0 1 ${n(w)} ${n(q)} V${n(h - q)} A${n(q)} ${n(q)} 0 0 1 ${n(w - q)} ${n(h)} H${n(q)} A${n(q)} ${n(q)} 0 0 1 0 ${n(h - q)} V${n(q)} A${n(q)} ${n(q)} 0 0 1 ${n(q)} 0 Z`
}

function ellipse(cx: number, cy: number, rx: number, ry: number): string {
  return `M${n(cx - rx)} ${n(cy)} A${n(rx)} ${n(ry)} 0 1 0 ${n(cx + rx)} ${n(cy)} A${n(rx)} ${n(ry)} 0 1 0 ${n(cx - rx)} ${n(cy)} Z`
}

function star(w: number, h: number): string {
  const points: [number, number][] = []
  for (let i = 0; i < 10; i++) {
    const a = -Math.PI / 2 + (i * Math.PI) / 5
    const r = i % 2 ? 0.42 : 1
    points.push([w / 2 + Math.cos(a) * r * (w / 2), h * 0.55 + Math.sin(a) * r * (h * 0.55)])
  }
  return poly(points)
}

function cloud(w: number, h: number): string {
  const bumps = 9
  const points = Array.from({ length: bumps }, (_, i) => {
    const a = Math.PI + (i * 2 * Math.PI) / bumps
    return [w / 2 + Math.cos(a) * w * 0.4, h / 2 + Math.sin(a) * h * 0.34] as [number, number]
  })
  let d = `M${n(points[0][0])} ${n(points[0][1])}`
  for (let i = 1; i <= bumps; i++) {
    const [x, y] = points[i % bumps]
    const [px, py] = points[i - 1]
    const r = Math.hypot(x - px, y - py) * 0.62
    d += ` A${n(r)} ${n(r)} 0 0 1 ${n(x)} ${n(y)}`
  }
  return d + ' Z'
}

/** Where an actor's figure ends; its name is written below the box. */
export function outline(kind: ShapeKind, w: number, h: number): Outline {
  switch (kind) {
    case 'rounded':
      return { body: roundedRect(w, h, 12) }
    case 'ellipse':
    case 'circle':
      return { body: ellipse(w / 2, h / 2, w / 2, h / 2) }
    case 'diamond':
      return { body: poly([[w / 2, 0], [w, h / 2], [w / 2, h], [0, h / 2]]) }
    case 'triangle':
      return { body: poly([[w / 2, 0], [w, h], [0, h]]) }
    case 'hexagon': {
      const i = Math.min(w * 0.22, h * 0.5)
      return { body: poly([[i, 0], [w - i, 0], [w, h / 2], [w - i, h], [i, h], [0, h / 2]]) }
    }
    case 'parallelogram': {
      const s = Math.min(20, w / 4)
      return { body: poly([[s, 0], [w, 0], [w - s, h], [0, h]]) }
    }
    case 'trapezoid': {
      const s = Math.min(20, w / 4)
      return { body: poly([[s, 0], [w - s, 0], [w, h], [0, h]]) }
    }
    case 'star':
      return { body: star(w, h) }
    case 'cloud':
      return { body: cloud(w, h) }
    case 'callout': {
      const b = h * 0.75
      return { body: poly([[0, 0], [w, 0], [w, b], [w * 0.42, b], [w * 0.22, h], [w * 0.26, b], [0, b]]) }
    }
    case 'pentagon':
      return { body: poly([[w / 2, 0], [w, h * 0.38], [w * 0.81, h], [w * 0.19, h], [0, h * 0.38]]) }
    case 'octagon': {
      const c = Math.min(w, h) * 0.29
      return { body: poly([[c, 0], [w - c, 0], [w, c], [w, h - c], [w - c, h], [c, h], [0, h - c], [0, c]]) }
    }
    case 'cube': {
      const d = Math.min(w, h) * 0.2
      return {
        body: poly([[0, d], [d, 0], [w, 0], [w, h - d], [w - d, h], [0, h]]),
        lines: `M0 ${n(d)} H${n(w - d)} V${n(h)} M${n(w - d)} ${n(d)} L${n(w)} 0`,
      }
    }
    case 'arrow': {
      const head = Math.min(w * 0.4, h * 0.7)
      return { body: poly([[0, h * 0.25], [w - head, h * 0.25], [w - head, 0], [w, h / 2], [w - head, h], [w - head, h * 0.75], [0, h * 0.75]]) }
    }
    case 'cross': {
      const [a, b, c, d] = [w / 3, (2 * w) / 3, h / 3, (2 * h) / 3]
      return { body: poly([[a, 0], [b, 0], [b, c], [w, c], [w, d], [b, d], [b, h], [a, h], [a, d], [0, d], [0, c], [a, c]]) }
    }
    case 'sticky': {
      const f = Math.min(18, w / 5, h / 5)
      return { body: poly([[0, 0], [w, 0], [w, h - f], [w - f, h], [0, h]]), lines: `M${n(w - f)} ${n(h)} V${n(h - f)} H${n(w)}` }
    }
    case 'note': {
      const f = Math.min(16, w / 5, h / 5)
      return { body: poly([[0, 0], [w - f, 0], [w, f], [w, h], [0, h]]), lines: `M${n(w - f)} 0 V${n(f)} H${n(w)}` }
    }
    case 'actor': {
      const r = Math.min(w * 0.3, h * 0.14)
      const neck = 2 * r + 1
      const hip = h * 0.64
      return {
        body: ellipse(w / 2, r + 1, r, r),
        lines: `M${n(w / 2)} ${n(neck)} V${n(hip)} M0 ${n(h * 0.38)} H${n(w)} M${n(w / 2)} ${n(hip)} L0 ${n(h)} M${n(w / 2)} ${n(hip)} L${n(w)} ${n(h)}`,
      }
    }
    case 'container':
      return { body: roundedRect(w, h, 6), lines: `M0 ${n(Math.min(28, h))} H${n(w)}` }
    case 'process': {
      const i = Math.min(12, w * 0.1)
      return { body: poly([[0, 0], [w, 0], [w, h], [0, h]]), lines: `M${n(i)} 0 V${n(h)} M${n(w - i)} 0 V${n(h)}` }
    }
    case 'cylinder': {
      const ry = Math.min(h * 0.15, 14)
      return {
        body: `M0 ${n(ry)} A${n(w / 2)} ${n(ry)} 0 0 1 ${n(w)} ${n(ry)} V${n(h - ry)} A${n(w / 2)} ${n(ry)} 0 0 1 0 ${n(h - ry)} Z`,
        lines: `M0 ${n(ry)} A${n(w / 2)} ${n(ry)} 0 0 0 ${n(w)} ${n(ry)}`,
      }
    }
    case 'document': {
      const wave = h * 0.1
      return { body: `M0 0 H${n(w)} V${n(h - wave)} Q${n(w * 0.75)} ${n(h - 3 * wave)} ${n(w / 2)} ${n(h - wave)} T0 ${n(h - wave)} Z` }
    }
    case 'manualInput':
      return { body: poly([[0, h * 0.3], [w, 0], [w, h], [0, h]]) }
    case 'delay': {
      const r = Math.min(h / 2, w / 2)
      return { body: `M0 0 H${n(w - r)} A${n(r)} ${n(h / 2)} 0 0 1 ${n(w - r)} ${n(h)} H0 Z` }
    }
    case 'entity':
      return { body: roundedRect(w, h, 6), lines: `M0 ${ENTITY_TITLE} H${n(w)}` }
    case 'weakEntity':
      return { body: poly([[0, 0], [w, 0], [w, h], [0, h]]), lines: `M4 4 H${n(w - 4)} V${n(h - 4)} H4 Z` }
    default:
      return { body: poly([[0, 0], [w, 0], [w, h], [0, h]]) }
  }
}

export const ENTITY_TITLE = 28
export const ENTITY_ROW = 22
export const ACTOR_LABEL_WIDTH_EXTRA = 60

/** The box a shape's text is written in, in the shape's own coordinates. */
export function textBox(kind: ShapeKind, w: number, h: number): Box {
  const pad = 6
  switch (kind) {
    case 'diamond':
      return { x: w * 0.2, y: h * 0.2, w: w * 0.6, h: h * 0.6 }
    case 'triangle':
      return { x: w * 0.22, y: h * 0.4, w: w * 0.56, h: h * 0.56 }
    case 'actor':
      return { x: -ACTOR_LABEL_WIDTH_EXTRA / 2, y: h + 2, w: w + ACTOR_LABEL_WIDTH_EXTRA, h: 22 }
    case 'container':
      return { x: pad + 2, y: 0, w: w - 2 * pad - 4, h: Math.min(28, h) }
    case 'cylinder': {
      const ry = Math.min(h * 0.15, 14)
      return { x: pad, y: 2 * ry, w: w - 2 * pad, h: h - 3 * ry }
    }
    case 'document':
      return { x: pad, y: pad, w: w - 2 * pad, h: h * 0.8 - pad }
    case 'callout':
      return { x: pad, y: pad, w: w - 2 * pad, h: h * 0.75 - 2 * pad }
    case 'cube': {
      const d = Math.min(w, h) * 0.2
      return { x: pad, y: d + pad, w: w - d - 2 * pad, h: h - d - 2 * pad }
    }
    case 'process': {
      const i = Math.min(12, w * 0.1)
      return { x: i + 4, y: pad, w: w - 2 * i - 8, h: h - 2 * pad }
    }
    case 'hexagon':
    case 'parallelogram':
    case 'trapezoid':
    case 'octagon':
      return { x: w * 0.14, y: pad, w: w * 0.72, h: h - 2 * pad }
    case 'star':
      return { x: w * 0.3, y: h * 0.35, w: w * 0.4, h: h * 0.4 }
    case 'cloud':
      return { x: w * 0.18, y: h * 0.2, w: w * 0.64, h: h * 0.6 }
    case 'ellipse':
    case 'circle':
      return { x: w * 0.12, y: h * 0.12, w: w * 0.76, h: h * 0.76 }
    case 'pentagon':
      return { x: w * 0.18, y: h * 0.3, w: w * 0.64, h: h * 0.62 }
    case 'arrow':
      return { x: pad, y: h * 0.25, w: w - Math.min(w * 0.4, h * 0.7) * 0.6, h: h * 0.5 }
    case 'text':
      return { x: 2, y: 0, w: w - 4, h }
    default:
      return { x: pad, y: pad, w: Math.max(w - 2 * pad, 1), h: Math.max(h - 2 * pad, 1) }
  }
}
