// Chart drawing as plain shapes on a 480 × 280 canvas, for every chart kind. The React side
// only turns the shapes into SVG elements.

import type { ChartData, ChartKind } from '../body/chart-data'

export const WIDTH = 480
export const HEIGHT = 280

/** Series colours by index: the accent first, then a fixed cycle. */
export const SERIES_COLOURS = ['rgb(var(--accent-500))', '#10b981', '#f59e0b', '#ef4444', '#8b5cf6', '#0ea5e9', '#ec4899', '#84cc16']
export const seriesColour = (i: number) => SERIES_COLOURS[i % SERIES_COLOURS.length]

export type Shape =
  | { kind: 'line'; x1: number; y1: number; x2: number; y2: number; role: 'axis' | 'grid' }
  | { kind: 'rect'; x: number; y: number; width: number; height: number; colour: string; title: string }
  | { kind: 'path'; d: string; colour: string; fillOpacity: number; strokeWidth: number; title?: string }
  | { kind: 'circle'; cx: number; cy: number; r: number; colour: string; title: string }
  | { kind: 'text'; x: number; y: number; text: string; anchor: 'start' | 'middle' | 'end'; role: 'tick' | 'label' | 'empty' }

export interface LegendItem {
  name: string
  colour: string
}

export interface Drawing {
  shapes: Shape[]
  legend: LegendItem[]
}

const round = (n: number) => Math.round(n * 100) / 100

/** 1 for 0 or less; else the smallest of 1, 2, 5 and 10 times the value's power of ten not below it. */
export function niceMax(value: number): number {
  if (!(value > 0)) return 1
  const power = 10 ** Math.floor(Math.log10(value))
  for (const step of [1, 2, 5, 10]) {
    const candidate = Number((step * power).toPrecision(12))
    if (candidate >= value) return candidate
  }
  return 10 * power
}

/** 1500 is "1.5k", 2000 "2k", 40 "40", 2.5 "2.5". */
export function axisNumber(n: number): string {
  if (n >= 1000) return `${(n / 1000).toFixed(1).replace(/\.0$/, '')}k`
  if (Number.isInteger(n)) return String(n)
  return n.toFixed(1)
}

/** Labels longer than 10 characters are cut to 9 and "…". */
export function cutLabel(label: string): string {
  return label.length > 10 ? `${label.slice(0, 9)}…` : label
}

const PLOT = { left: 44, right: 468, top: 12, bottom: 254 }
const HBAR = { left: 74, right: 468, top: 4, bottom: 254 }
const CENTRE = { x: 240, y: 140 }

function describe(name: string, label: string, value: number): string {
  return `${name ? `${name} · ` : ''}${label}: ${value}`
}

function emptyDrawing(): Drawing {
  return {
    shapes: [
      { kind: 'line', x1: PLOT.left, y1: PLOT.bottom, x2: PLOT.right, y2: PLOT.bottom, role: 'axis' },
      { kind: 'line', x1: PLOT.left, y1: PLOT.top, x2: PLOT.left, y2: PLOT.bottom, role: 'axis' },
      { kind: 'text', x: WIDTH / 2, y: HEIGHT / 2, text: 'No data', anchor: 'middle', role: 'empty' },
    ],
    legend: [],
  }
}

const maxValue = (data: ChartData) => niceMax(Math.max(0, ...data.series.flatMap((s) => s.values)))
const clamp = (v: number, max: number) => Math.min(Math.max(Number.isFinite(v) ? v : 0, 0), max)

/** Which labels are written: every ⌈n / 12⌉-th one. */
const labelStep = (n: number) => Math.max(1, Math.ceil(n / 12))

function valueGrid(shapes: Shape[], max: number): void {
  for (let i = 0; i <= 4; i++) {
    const y = round(PLOT.bottom - ((PLOT.bottom - PLOT.top) * i) / 4)
    shapes.push({ kind: 'line', x1: PLOT.left, y1: y, x2: PLOT.right, y2: y, role: i === 0 ? 'axis' : 'grid' })
    shapes.push({ kind: 'text', x: PLOT.left - 4, y: y + 3.5, text: axisNumber((max * i) / 4), anchor: 'end', role: 'tick' })
  }
  shapes.push({ kind: 'line', x1: PLOT.left, y1: PLOT.top, x2: PLOT.left, y2: PLOT.bottom, role: 'axis' })
}

function xLabels(shapes: Shape[], labels: string[], x: (i: number) => number): void {
  const step = labelStep(labels.length)
  labels.forEach((label, i) => {
    if (i % step === 0) shapes.push({ kind: 'text', x: round(x(i)), y: PLOT.bottom + 14, text: cutLabel(label), anchor: 'middle', role: 'label' })
  })
}

function bars(data: ChartData): Shape[] {
  const shapes: Shape[] = []
  const max = maxValue(data)
  valueGrid(shapes, max)
  const n = data.labels.length
  const band = (PLOT.right - PLOT.left) / n
  const share = (band * 0.7) / data.series.length
  const height = PLOT.bottom - PLOT.top
  data.series.forEach((series, s) =>
    data.labels.forEach((label, i) => {
      const value = series.values[i] ?? 0
      const h = (clamp(value, max) / max) * height
      shapes.push({
        kind: 'rect',
        x: round(PLOT.left + i * band + band * 0.15 + s * share),
        y: round(PLOT.bottom - h),
        width: round(Math.max(share - 1, 0.5)),
        height: round(h),
        colour: seriesColour(s),
        title: describe(series.name, label, value),
      })
    }),
  )
  xLabels(shapes, data.labels, (i) => PLOT.left + (i + 0.5) * band)
  return shapes
}

function horizontalBars(data: ChartData): Shape[] {
  const shapes: Shape[] = []
  const max = maxValue(data)
  const width = HBAR.right - HBAR.left
  for (let i = 0; i <= 4; i++) {
    const x = round(HBAR.left + (width * i) / 4)
    shapes.push({ kind: 'line', x1: x, y1: HBAR.top, x2: x, y2: HBAR.bottom, role: i === 0 ? 'axis' : 'grid' })
    shapes.push({ kind: 'text', x, y: HBAR.bottom + 14, text: axisNumber((max * i) / 4), anchor: 'middle', role: 'tick' })
  }
  shapes.push({ kind: 'line', x1: HBAR.left, y1: HBAR.bottom, x2: HBAR.right, y2: HBAR.bottom, role: 'axis' })
  const n = data.labels.length
  const band = (HBAR.bottom - HBAR.top) / n
  const share = (band * 0.7) / data.series.length
  data.series.forEach((series, s) =>
    data.labels.forEach((label, i) => {
      const value = series.values[i] ?? 0
      shapes.push({
        kind: 'rect',
        x: HBAR.left,
        y: round(HBAR.top + i * band + band * 0.15 + s * share),
        width: round((clamp(value, max) / max) * width),
        height: round(Math.max(share - 1, 0.5)),
        colour: seriesColour(s),
        title: describe(series.name, label, value),
      })
    }),
  )
  const step = labelStep(n)
  data.labels.forEach((label, i) => {
    if (i % step === 0) shapes.push({ kind: 'text', x: HBAR.left - 4, y: round(HBAR.top + (i + 0.5) * band + 3.5), text: cutLabel(label), anchor: 'end', role: 'label' })
  })
  return shapes
}

function pointsChart(data: ChartData, kind: 'line' | 'area' | 'scatter'): Shape[] {
  const shapes: Shape[] = []
  const max = maxValue(data)
  valueGrid(shapes, max)
  const n = data.labels.length
  const x = (i: number) => (n === 1 ? (PLOT.left + PLOT.right) / 2 : PLOT.left + (i * (PLOT.right - PLOT.left)) / (n - 1))
  const y = (v: number) => PLOT.bottom - (clamp(v, max) / max) * (PLOT.bottom - PLOT.top)
  data.series.forEach((series, s) => {
    const colour = seriesColour(s)
    const points = data.labels.map((_, i) => [round(x(i)), round(y(series.values[i] ?? 0))] as const)
    const line = points.map(([px, py], i) => `${i ? 'L' : 'M'}${px} ${py}`).join(' ')
    if (kind === 'area') {
      const area = `${line} L${points[points.length - 1][0]} ${PLOT.bottom} L${points[0][0]} ${PLOT.bottom} Z`
      shapes.push({ kind: 'path', d: area, colour, fillOpacity: 0.22, strokeWidth: 0 })
    }
    if (kind !== 'scatter') shapes.push({ kind: 'path', d: line, colour, fillOpacity: 0, strokeWidth: 2 })
    points.forEach(([cx, cy], i) =>
      shapes.push({ kind: 'circle', cx, cy, r: kind === 'scatter' ? 3.5 : 2.5, colour, title: describe(series.name, data.labels[i], series.values[i] ?? 0) }),
    )
  })
  xLabels(shapes, data.labels, x)
  return shapes
}

function polar(radius: number, fraction: number): [number, number] {
  const angle = fraction * 2 * Math.PI - Math.PI / 2
  return [round(CENTRE.x + radius * Math.cos(angle)), round(CENTRE.y + radius * Math.sin(angle))]
}

function pie(data: ChartData, hole: number): Shape[] {
  const shapes: Shape[] = []
  const values = data.labels.map((_, i) => Math.max(0, data.series[0].values[i] ?? 0))
  const total = values.reduce((a, b) => a + b, 0)
  const r = 126
  const inner = r * hole
  if (total <= 0) {
    shapes.push({ kind: 'circle', cx: CENTRE.x, cy: CENTRE.y, r, colour: 'rgb(148 163 184 / 0.25)', title: 'No values' })
    return shapes
  }
  let start = 0
  values.forEach((value, i) => {
    if (value <= 0) return
    // A slice is at most 99.99 % of the circle, so a lone slice still draws as an arc.
    const share = Math.min(value / total, 0.9999)
    const end = start + share
    const large = share > 0.5 ? 1 : 0
    const [x1, y1] = polar(r, start)
    const [x2, y2] = polar(r, end)
    let d = `M${x1} ${y1} A${r} ${r} 0 ${large} 1 ${x2} ${y2}`
    if (inner > 0) {
      const [x3, y3] = polar(inner, end)
      const [x4, y4] = polar(inner, start)
      d += ` L${x3} ${y3} A${round(inner)} ${round(inner)} 0 ${large} 0 ${x4} ${y4} Z`
    } else d += ` L${CENTRE.x} ${CENTRE.y} Z`
    const percent = Math.round((value / total) * 1000) / 10
    shapes.push({ kind: 'path', d, colour: seriesColour(i), fillOpacity: 1, strokeWidth: 0, title: `${data.labels[i]}: ${data.series[0].values[i]} (${percent}%)` })
    start = end
  })
  return shapes
}

function radar(data: ChartData): Shape[] {
  const shapes: Shape[] = []
  const max = maxValue(data)
  const n = data.labels.length
  const r = 114
  for (const ring of [0.25, 0.5, 0.75, 1]) {
    const d = data.labels.map((_, i) => polar(r * ring, i / n)).map(([x, y], i) => `${i ? 'L' : 'M'}${x} ${y}`).join(' ') + ' Z'
    shapes.push({ kind: 'path', d, colour: 'none', fillOpacity: 0, strokeWidth: 1, title: axisNumber(max * ring) })
  }
  data.labels.forEach((label, i) => {
    const [x, y] = polar(r, i / n)
    shapes.push({ kind: 'line', x1: CENTRE.x, y1: CENTRE.y, x2: x, y2: y, role: 'grid' })
    const [lx, ly] = polar(124, i / n)
    const anchor = Math.abs(lx - CENTRE.x) < 2 ? 'middle' : lx > CENTRE.x ? 'start' : 'end'
    if (i % labelStep(n) === 0) shapes.push({ kind: 'text', x: lx, y: round(ly + (ly > CENTRE.y ? 8 : ly < CENTRE.y - 100 ? -2 : 3.5)), text: cutLabel(label), anchor, role: 'label' })
  })
  data.series.forEach((series, s) => {
    const points = data.labels.map((_, i) => polar((clamp(series.values[i] ?? 0, max) / max) * r, i / n))
    const d = points.map(([x, y], i) => `${i ? 'L' : 'M'}${x} ${y}`).join(' ') + ' Z'
    shapes.push({ kind: 'path', d, colour: seriesColour(s), fillOpacity: 0.16, strokeWidth: 2, title: series.name })
  })
  return shapes
}

function legendOf(data: ChartData, kind: ChartKind): LegendItem[] {
  if (kind === 'pie' || kind === 'donut') return data.labels.map((label, i) => ({ name: label || '—', colour: seriesColour(i) }))
  if (data.series.length < 2) return []
  return data.series.map((series, i) => ({ name: series.name || '—', colour: seriesColour(i) }))
}

export function drawChart(kind: ChartKind, data: ChartData): Drawing {
  if (!data.labels.length || !data.series.length) return emptyDrawing()
  const shapes = (() => {
    switch (kind) {
      case 'hbar':
        return horizontalBars(data)
      case 'line':
      case 'area':
      case 'scatter':
        return pointsChart(data, kind)
      case 'pie':
        return pie(data, 0)
      case 'donut':
        return pie(data, 0.55)
      case 'radar':
        return radar(data)
      default:
        return bars(data)
    }
  })()
  return { shapes, legend: legendOf(data, kind) }
}

export const CHART_NAMES: Record<ChartKind, string> = {
  bar: 'Bar graph',
  hbar: 'Bar (horizontal)',
  line: 'Line graph',
  area: 'Area graph',
  scatter: 'Scatter plot',
  pie: 'Pie chart',
  donut: 'Donut chart',
  radar: 'Radar chart',
}
