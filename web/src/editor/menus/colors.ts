// Colour presets of the text-colour and highlight menus, and the conversions of the picker.

export interface NamedColor {
  name: string
  hex: string
}

export const TEXT_COLORS: readonly NamedColor[] = [
  { name: 'Black', hex: '#111827' },
  { name: 'Gray', hex: '#6b7280' },
  { name: 'Red', hex: '#dc2626' },
  { name: 'Orange', hex: '#ea580c' },
  { name: 'Amber', hex: '#d97706' },
  { name: 'Green', hex: '#16a34a' },
  { name: 'Teal', hex: '#0d9488' },
  { name: 'Sky', hex: '#0284c7' },
  { name: 'Blue', hex: '#2563eb' },
  { name: 'Indigo', hex: '#4f46e5' },
  { name: 'Purple', hex: '#9333ea' },
  { name: 'Pink', hex: '#db2777' },
  { name: 'Brown', hex: '#92400e' },
  { name: 'Slate', hex: '#334155' },
  { name: 'Light gray', hex: '#d1d5db' },
  { name: 'White', hex: '#ffffff' },
]

export const HIGHLIGHT_COLORS: readonly NamedColor[] = [
  { name: 'Yellow', hex: '#fef08a' },
  { name: 'Lime', hex: '#d9f99d' },
  { name: 'Green', hex: '#bbf7d0' },
  { name: 'Teal', hex: '#99f6e4' },
  { name: 'Blue', hex: '#bfdbfe' },
  { name: 'Purple', hex: '#ddd6fe' },
  { name: 'Pink', hex: '#fbcfe8' },
  { name: 'Red', hex: '#fecaca' },
  { name: 'Orange', hex: '#fed7aa' },
  { name: 'Gray', hex: '#e5e7eb' },
  { name: 'Bright yellow', hex: '#facc15' },
  { name: 'Bright green', hex: '#4ade80' },
  { name: 'Bright blue', hex: '#60a5fa' },
  { name: 'Bright pink', hex: '#f472b6' },
  { name: 'Bright orange', hex: '#fb923c' },
  { name: 'Bright red', hex: '#f87171' },
]

/** A highlight without a colour of its own shows as this in the menu. */
export const PLAIN_HIGHLIGHT = '#ffff00'

export interface Rgb {
  r: number
  g: number
  b: number
}

/** "#abc", "abc", "#aabbcc" or "aabbcc" (any case); null for anything else. */
export function parseHex(text: string): Rgb | null {
  const m = /^#?([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(text.trim())
  if (!m) return null
  const digits = m[1].length === 3 ? [...m[1]].map((d) => d + d).join('') : m[1]
  const n = Number.parseInt(digits, 16)
  return { r: (n >> 16) & 255, g: (n >> 8) & 255, b: n & 255 }
}

export function toHex({ r, g, b }: Rgb): string {
  const part = (v: number) => Math.max(0, Math.min(255, Math.round(v))).toString(16).padStart(2, '0')
  return `#${part(r)}${part(g)}${part(b)}`
}

/** Hue 0–360, saturation and value 0–1. */
export interface Hsv {
  h: number
  s: number
  v: number
}

export function rgbToHsv({ r, g, b }: Rgb): Hsv {
  const [rr, gg, bb] = [r / 255, g / 255, b / 255]
  const max = Math.max(rr, gg, bb)
  const min = Math.min(rr, gg, bb)
  const d = max - min
  let h = 0
  if (d) {
    if (max === rr) h = ((gg - bb) / d) % 6
    else if (max === gg) h = (bb - rr) / d + 2
    else h = (rr - gg) / d + 4
    h *= 60
    if (h < 0) h += 360
  }
  return { h, s: max ? d / max : 0, v: max }
}

export function hsvToRgb({ h, s, v }: Hsv): Rgb {
  const c = v * s
  const x = c * (1 - Math.abs(((h / 60) % 2) - 1))
  const m = v - c
  const [r, g, b] =
    h < 60 ? [c, x, 0] : h < 120 ? [x, c, 0] : h < 180 ? [0, c, x] : h < 240 ? [0, x, c] : h < 300 ? [x, 0, c] : [c, 0, x]
  return { r: (r + m) * 255, g: (g + m) * 255, b: (b + m) * 255 }
}
