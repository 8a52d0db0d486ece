// Text colours on the dark page. A colour chosen on the light page (red #dc2626, say) can be too
// dark to read on the dark one; the screen shows such a colour lighter, with its hue kept, until
// it reaches a contrast of 4.5:1. The stored colour never changes: only the live view draws it
// lighter, and prints, exports and the Markdown keep the colour as chosen.

import { DOMSerializer, type Mark } from '@tiptap/pm/model'
import { Plugin, PluginKey } from '@tiptap/pm/state'
import type { MarkViewConstructor } from '@tiptap/pm/view'

/** The dark page's background (slate 900). */
export const DARK_PAGE_BG = '#0f172a'
export const MIN_CONTRAST = 4.5

type Rgb = [number, number, number]

/** "#rgb", "#rrggbb" or "rgb(r, g, b)"; anything else (names, variables) is left to the browser. */
export function parseColour(text: string): Rgb | null {
  const t = text.trim().toLowerCase()
  let m = /^#([0-9a-f]{3})$/.exec(t)
  if (m) return [...m[1]].map((c) => parseInt(c + c, 16)) as Rgb
  m = /^#([0-9a-f]{6})$/.exec(t)
  if (m) return [0, 2, 4].map((i) => parseInt(m![1].slice(i, i + 2), 16)) as Rgb
  m = /^rgba?\(\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3})\s*(?:,\s*[\d.]+\s*)?\)$/.exec(t)
  if (m) return [m[1], m[2], m[3]].map((v) => Math.min(255, Number(v))) as Rgb
  return null
}

function luminance([r, g, b]: Rgb): number {
  const channel = (v: number) => {
    const s = v / 255
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4
  }
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)
}

export function contrastRatio(a: Rgb, b: Rgb): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x)
  return (hi + 0.05) / (lo + 0.05)
}

function toHsl([r, g, b]: Rgb): [number, number, number] {
  const [rs, gs, bs] = [r / 255, g / 255, b / 255]
  const max = Math.max(rs, gs, bs)
  const min = Math.min(rs, gs, bs)
  const l = (max + min) / 2
  if (max === min) return [0, 0, l]
  const d = max - min
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min)
  const h = max === rs ? (gs - bs) / d + (gs < bs ? 6 : 0) : max === gs ? (bs - rs) / d + 2 : (rs - gs) / d + 4
  return [h / 6, s, l]
}

function fromHsl([h, s, l]: [number, number, number]): Rgb {
  if (s === 0) return [l, l, l].map((v) => Math.round(v * 255)) as Rgb
  const q = l < 0.5 ? l * (1 + s) : l + s - l * s
  const p = 2 * l - q
  const hue = (t: number) => {
    const u = t < 0 ? t + 1 : t > 1 ? t - 1 : t
    if (u < 1 / 6) return p + (q - p) * 6 * u
    if (u < 1 / 2) return q
    if (u < 2 / 3) return p + (q - p) * (2 / 3 - u) * 6
    return p
  }
  return [hue(h + 1 / 3), hue(h), hue(h - 1 / 3)].map((v) => Math.round(v * 255)) as Rgb
}

const hex = (rgb: Rgb) => `#${rgb.map((v) => v.toString(16).padStart(2, '0')).join('')}`

/**
 * The colour to draw `colour` in on the dark page: itself when it is readable there, else the
 * same hue made lighter, just enough to reach 4.5:1. Null when the text is not a colour this
 * reads (the browser draws it as written).
 */
export function readableOnDark(colour: string, background = DARK_PAGE_BG): string | null {
  const rgb = parseColour(colour)
  const bg = parseColour(background)
  if (!rgb || !bg) return null
  if (contrastRatio(rgb, bg) >= MIN_CONTRAST) return colour
  const [h, s, l] = toHsl(rgb)
  for (let lightness = l; lightness <= 1; lightness += 0.01) {
    const lifted = fromHsl([h, s, Math.min(lightness, 1)])
    if (contrastRatio(lifted, bg) >= MIN_CONTRAST) return hex(lifted)
  }
  return '#ffffff'
}

/**
 * Coloured text in the editor carries its dark-page colour beside its own; the style sheet
 * uses it only on screen in the dark theme, outside highlights (whose background stays light).
 */
const textStyleView: MarkViewConstructor = (mark: Mark, view, inline) => {
  const spec = mark.type.spec.toDOM!(mark, inline)
  const { dom, contentDOM } = DOMSerializer.renderSpec(view.dom.ownerDocument, spec)
  const colour = typeof mark.attrs.color === 'string' ? mark.attrs.color : ''
  const lifted = colour ? readableOnDark(colour) : null
  if (lifted && lifted !== colour && dom instanceof HTMLElement) {
    dom.classList.add('dark-lift')
    dom.style.setProperty('--text-colour', colour)
    dom.style.setProperty('--dark-text-colour', lifted)
  }
  return { dom, contentDOM: contentDOM ?? (dom as HTMLElement) }
}

export const darkTextColourPlugin = () =>
  new Plugin({ key: new PluginKey('darkTextColour'), props: { markViews: { textStyle: textStyleView } } })
