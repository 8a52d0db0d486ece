// The colours a shape is drawn with: its theme colour (light and dark, through the style
// variables of diagrams.css) or its own custom fill, outline and text colours.

import type { DiagramColor, DiagramShape } from './model'

export const INK = 'var(--dg-ink)'
export const CANVAS = 'var(--dg-canvas)'
export const DARK_TEXT = '#1e293b'
export const LIGHT_TEXT = '#f8fafc'

export function themeFill(color: DiagramColor): string {
  return `var(--dg-fill-${color})`
}

export function themeLine(color: DiagramColor): string {
  return `var(--dg-line-${color})`
}

/** [r, g, b, alpha] of a "#…" or rgb()/rgba() colour; null for anything else. */
export function parseColor(color: string): [number, number, number, number] | null {
  const text = color.trim().toLowerCase()
  const hex = /^#([0-9a-f]{3,8})$/.exec(text)
  if (hex) {
    let digits = hex[1]
    if (digits.length === 3 || digits.length === 4) digits = [...digits].map((d) => d + d).join('')
    if (digits.length !== 6 && digits.length !== 8) return null
    const at = (i: number) => parseInt(digits.slice(i, i + 2), 16)
    return [at(0), at(2), at(4), digits.length === 8 ? at(6) / 255 : 1]
  }
  const fn = /^rgba?\(([^)]*)\)$/.exec(text)
  if (!fn) return null
  const parts = fn[1].split(/[\s,/]+/).filter(Boolean)
  if (parts.length < 3) return null
  const channel = (p: string) => (p.endsWith('%') ? (parseFloat(p) * 255) / 100 : parseFloat(p))
  const [r, g, b] = parts.slice(0, 3).map(channel)
  const alpha = parts[3] === undefined ? 1 : parts[3].endsWith('%') ? parseFloat(parts[3]) / 100 : parseFloat(parts[3])
  if ([r, g, b, alpha].some((v) => !Number.isFinite(v))) return null
  return [r, g, b, alpha]
}

/** Dark text on a light custom fill, light text on a dark one; null when the fill can't be read. */
export function autoTextColor(fill: string): string | null {
  const rgb = parseColor(fill)
  if (!rgb || rgb[3] === 0) return null
  const luminance = (0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]) / 255
  return luminance > 0.6 ? DARK_TEXT : LIGHT_TEXT
}

export interface ShapePaint {
  fill: string
  stroke: string
  text: string
}

export function shapePaint(shape: Pick<DiagramShape, 'kind' | 'color' | 'style'>): ShapePaint {
  const style = shape.style ?? {}
  // Free text has no box unless the user gives it one.
  const plainText = shape.kind === 'text'
  const fill = style.fill ?? (plainText ? 'transparent' : themeFill(shape.color))
  const stroke = style.stroke ?? (plainText ? 'transparent' : themeLine(shape.color))
  const text = style.textColor ?? (style.fill ? autoTextColor(style.fill) : null) ?? INK
  return { fill, stroke, text }
}
