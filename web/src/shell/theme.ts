// ThemeController: light/dark/system, the accent tone and the home and page opacities,
// all applied as a class and style variables on the document root.

import { useSyncExternalStore } from 'react'
import { PrefKey, readChoice, readOpacity, readThemeMode, type ThemeMode } from './prefs'
import { prefs } from './preferences'

export const ACCENT_SHADES = ['50', '100', '300', '400', '500', '600', '700'] as const
type Shade = (typeof ACCENT_SHADES)[number]

export interface AccentTone {
  key: string
  label: string
  swatch: string
  /** Tailwind's palette values of the colour. */
  shades: Record<Shade, string>
}

const tone = (key: string, label: string, hex: string[]): AccentTone => ({
  key,
  label,
  swatch: hex[5],
  shades: Object.fromEntries(ACCENT_SHADES.map((shade, i) => [shade, hex[i]])) as Record<Shade, string>,
})

export const ACCENT_TONES: readonly AccentTone[] = [
  tone('blue', 'Blue', ['#eff6ff', '#dbeafe', '#93c5fd', '#60a5fa', '#3b82f6', '#2563eb', '#1d4ed8']),
  tone('indigo', 'Indigo', ['#eef2ff', '#e0e7ff', '#a5b4fc', '#818cf8', '#6366f1', '#4f46e5', '#4338ca']),
  tone('violet', 'Violet', ['#f5f3ff', '#ede9fe', '#c4b5fd', '#a78bfa', '#8b5cf6', '#7c3aed', '#6d28d9']),
  tone('emerald', 'Emerald', ['#ecfdf5', '#d1fae5', '#6ee7b7', '#34d399', '#10b981', '#059669', '#047857']),
  tone('teal', 'Teal', ['#f0fdfa', '#ccfbf1', '#5eead4', '#2dd4bf', '#14b8a6', '#0d9488', '#0f766e']),
  tone('rose', 'Rose', ['#fff1f2', '#ffe4e6', '#fda4af', '#fb7185', '#f43f5e', '#e11d48', '#be123c']),
  tone('amber', 'Amber', ['#fffbeb', '#fef3c7', '#fcd34d', '#fbbf24', '#f59e0b', '#d97706', '#b45309']),
  tone('slate', 'Graphite', ['#f8fafc', '#f1f5f9', '#cbd5e1', '#94a3b8', '#64748b', '#475569', '#334155']),
]

export const ACCENT_KEYS = ACCENT_TONES.map((t) => t.key)

/** "#2563eb" → "37 99 235", the form the style variables hold. */
export function hexChannels(hex: string): string {
  const n = parseInt(hex.slice(1), 16)
  return `${(n >> 16) & 255} ${(n >> 8) & 255} ${n & 255}`
}

export function readAccent(raw: string | null): string {
  return readChoice(raw, ACCENT_KEYS, 'blue')
}

export const getAccent = () => readAccent(prefs.get(PrefKey.accent))
export const setAccent = (key: string) => prefs.set(PrefKey.accent, key)

export function isDark(mode: ThemeMode, systemPrefersDark: boolean): boolean {
  return mode === 'dark' || (mode === 'system' && systemPrefersDark)
}

const darkQuery = () =>
  typeof window.matchMedia === 'function' ? window.matchMedia('(prefers-color-scheme: dark)') : null

function applyAccent(root: HTMLElement): void {
  const accent = ACCENT_TONES.find((t) => t.key === getAccent()) ?? ACCENT_TONES[0]
  for (const shade of ACCENT_SHADES) root.style.setProperty(`--accent-${shade}`, hexChannels(accent.shades[shade]))
}

function applyMode(root: HTMLElement): void {
  const dark = isDark(readThemeMode(prefs.get(PrefKey.themeMode)), darkQuery()?.matches ?? false)
  // The class also gives the form controls their tones (index.css).
  root.classList.toggle('dark', dark)
}

function applyOpacities(root: HTMLElement): void {
  root.style.setProperty('--home-opacity', String(readOpacity(prefs.get(PrefKey.homeOpacity)) / 100))
  root.style.setProperty('--page-opacity', String(readOpacity(prefs.get(PrefKey.pageOpacity)) / 100))
}

/** Applies theme, accent and opacities now and keeps them current as preferences and the system change. */
export function startThemeController(root: HTMLElement = document.documentElement): void {
  applyAccent(root)
  applyMode(root)
  applyOpacities(root)
  prefs.subscribe(PrefKey.accent, () => applyAccent(root))
  prefs.subscribe(PrefKey.themeMode, () => applyMode(root))
  prefs.subscribe(PrefKey.homeOpacity, () => applyOpacities(root))
  prefs.subscribe(PrefKey.pageOpacity, () => applyOpacities(root))
  // While the mode is "system" the page follows the system live.
  darkQuery()?.addEventListener('change', () => applyMode(root))
}

function subscribeToRootClass(listener: () => void): () => void {
  const observer = new MutationObserver(listener)
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ['class'] })
  return () => observer.disconnect()
}

/** Whether dark mode is showing, kept current (for the logo and canvases). */
export function useIsDark(): boolean {
  return useSyncExternalStore(subscribeToRootClass, () => document.documentElement.classList.contains('dark'))
}
