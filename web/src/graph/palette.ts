// The graph's colours in light and dark mode; the accent comes from the page's accent shades.

import type { VertexKind } from './types'

export interface Palette {
  link: string
  label: string
  halo: string
  accent: string
  kinds: Record<VertexKind, string>
}

const LIGHT = {
  link: 'rgba(100,116,139,0.30)',
  label: '#334155',
  halo: 'rgba(255,255,255,0.85)',
  kinds: { page: '#71717a', notebook: '#7c3aed', tag: '#0d9488', subject: '#059669', attachment: '#ca8a04', missing: '#d4d4d8' },
}

const DARK = {
  link: 'rgba(148,163,184,0.32)',
  label: '#e2e8f0',
  halo: 'rgba(15,23,42,0.85)',
  kinds: { page: '#a1a1aa', notebook: '#a78bfa', tag: '#2dd4bf', subject: '#34d399', attachment: '#facc15', missing: '#52525b' },
}

export const DEFAULT_ACCENT = '#3b82f6'

export function makePalette(dark: boolean, accent: string): Palette {
  const base = dark ? DARK : LIGHT
  return { ...base, kinds: { ...base.kinds }, accent }
}

/** The accent's 500 shade as the page has it now ("59 130 246" on the root), else blue. */
export function currentAccent(root: HTMLElement = document.documentElement): string {
  const channels = getComputedStyle(root).getPropertyValue('--accent-500').trim()
  return /^\d+ \d+ \d+$/.test(channels) ? `rgb(${channels.split(' ').join(',')})` : DEFAULT_ACCENT
}
