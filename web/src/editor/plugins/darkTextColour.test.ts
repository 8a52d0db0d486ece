import { describe, expect, it } from 'vitest'
import { TEXT_COLORS } from '../menus/colors'
import { contrastRatio, DARK_PAGE_BG, parseColour, readableOnDark } from './darkTextColour'

const bg = parseColour(DARK_PAGE_BG)!

describe('text colours on the dark page', () => {
  it('red #dc2626 is too dark there and is drawn lighter, still red, at 4.5:1 or more', () => {
    expect(contrastRatio(parseColour('#dc2626')!, bg)).toBeLessThan(4.5)
    const lifted = parseColour(readableOnDark('#dc2626')!)!
    expect(contrastRatio(lifted, bg)).toBeGreaterThanOrEqual(4.5)
    const [r, g, b] = lifted
    expect(r).toBeGreaterThan(g + 60)
    expect(Math.abs(g - b)).toBeLessThan(8)
  })

  it('every preset reaches 4.5:1; readable ones are kept as they are', () => {
    for (const { name, hex } of TEXT_COLORS) {
      const shown = readableOnDark(hex)!
      expect(contrastRatio(parseColour(shown)!, bg), name).toBeGreaterThanOrEqual(4.5)
      if (contrastRatio(parseColour(hex)!, bg) >= 4.5) expect(shown, name).toBe(hex)
    }
  })

  it('reads short hex and rgb() forms, and leaves other colour texts to the browser', () => {
    expect(parseColour('#f00')).toEqual([255, 0, 0])
    expect(parseColour(' rgb(220, 38, 38) ')).toEqual([220, 38, 38])
    expect(contrastRatio(parseColour(readableOnDark('rgb(30, 64, 175)')!)!, bg)).toBeGreaterThanOrEqual(4.5)
    for (const text of ['red', 'var(--x)', '#12', 'rgb(1,2)', '']) expect(readableOnDark(text)).toBeNull()
  })
})
