import { describe, expect, it } from 'vitest'
import { ACCENT_SHADES, ACCENT_TONES, hexChannels, isDark, readAccent } from './theme'

describe('accent tones', () => {
  it('holds blue as three decimal channels per shade', () => {
    const blue = ACCENT_TONES.find((t) => t.key === 'blue')!
    expect(ACCENT_SHADES.map((shade) => hexChannels(blue.shades[shade]))).toEqual([
      '239 246 255', '219 234 254', '147 197 253', '96 165 250', '59 130 246', '37 99 235', '29 78 216',
    ])
  })

  it('lists the eight tones in order, each swatch its 600 shade', () => {
    expect(ACCENT_TONES.map((t) => `${t.key}:${t.label}:${t.swatch}`)).toEqual([
      'blue:Blue:#2563eb', 'indigo:Indigo:#4f46e5', 'violet:Violet:#7c3aed', 'emerald:Emerald:#059669',
      'teal:Teal:#0d9488', 'rose:Rose:#e11d48', 'amber:Amber:#d97706', 'slate:Graphite:#475569',
    ])
    for (const tone of ACCENT_TONES) expect(tone.shades['600']).toBe(tone.swatch)
  })

  it('reads an unknown tone as blue', () => {
    expect(readAccent('teal')).toBe('teal')
    expect(readAccent('purple')).toBe('blue')
    expect(readAccent(null)).toBe('blue')
  })
})

describe('dark mode', () => {
  it.each([
    ['dark', false, true],
    ['light', true, false],
    ['system', true, true],
    ['system', false, false],
  ] as const)('%s with the system dark=%s is dark=%s', (mode, system, dark) => {
    expect(isDark(mode, system)).toBe(dark)
  })
})
