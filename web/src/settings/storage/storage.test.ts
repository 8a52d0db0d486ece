import { describe, expect, it } from 'vitest'
import { CIRCUMFERENCE, MIN_SEGMENT, dashFor, hoverShift, ringSegments } from './ringGeometry'
import { binSummary, chartLabel, countText, shareText, shortenPath } from './storageModel'

const KB = 1024
const GB = 1024 ** 3

describe('ring segments', () => {
  it('splits the circle by share from the top, clockwise, with 2-unit gaps between segments', () => {
    const segments = ringSegments([
      { id: 'pages', bytes: 300 },
      { id: 'notebooks', bytes: 0 },
      { id: 'images', bytes: 100 },
    ])
    expect(segments.map((s) => s.id)).toEqual(['pages', 'images'])
    const [pages, images] = segments
    expect(pages.start).toBeCloseTo(1)
    expect(pages.length).toBeCloseTo(CIRCUMFERENCE * 0.75 - 2)
    expect(images.start).toBeCloseTo(CIRCUMFERENCE * 0.75 + 1)
    expect(images.length).toBeCloseTo(CIRCUMFERENCE * 0.25 - 2)
    // The images quarter is centred at 315°, the pages three quarters at 135°.
    expect(pages.midAngle).toBeCloseTo(135)
    expect(images.midAngle).toBeCloseTo(315)
    // Drawn lengths plus gaps make the whole circle.
    expect(pages.length + images.length + 4).toBeCloseTo(CIRCUMFERENCE)
  })

  it('draws a lone category as the full ring, a tiny one with the least length, and nothing for an empty report', () => {
    const [alone] = ringSegments([{ id: 'other', bytes: 42 }])
    expect(alone.start).toBe(0)
    expect(alone.length).toBeCloseTo(CIRCUMFERENCE)
    expect(alone.midAngle).toBeCloseTo(180)

    const tiny = ringSegments([
      { id: 'pages', bytes: 5 * KB },
      { id: 'other', bytes: 2 * GB },
    ])
    expect(tiny[0].length).toBe(MIN_SEGMENT)
    expect(ringSegments([{ id: 'pages', bytes: 0 }])).toEqual([])
  })

  it('moves a hovered segment 7 units outward along its middle angle', () => {
    const cases: [number, number, number][] = [
      [0, 0, -7],
      [90, 7, 0],
      [180, 0, 7],
      [270, -7, 0],
    ]
    for (const [angle, dx, dy] of cases) {
      const shift = hoverShift(angle)
      expect(shift.dx).toBeCloseTo(dx)
      expect(shift.dy).toBeCloseTo(dy)
    }
    expect(dashFor({ id: 'x', start: 10, length: 20, midAngle: 0 })).toEqual({
      dashArray: `20 ${CIRCUMFERENCE - 20}`,
      dashOffset: -10,
    })
  })
})

describe('storage texts', () => {
  it('shows shares as rounded percentages, and "<1%" for a category with bytes but less than 1 %', () => {
    const cases: [number, number, string][] = [
      [5 * KB, 2 * GB, '<1%'],
      [0, 2 * GB, '0%'],
      [GB, 2 * GB, '50%'],
      [1, 3, '33%'],
      [2, 3, '67%'],
      [199, 20_000, '<1%'], // 0.995 % is still below 1 %
      [201, 20_000, '1%'],
      [0, 0, '0%'],
    ]
    for (const [bytes, total, text] of cases) expect(shareText(bytes, total), `${bytes}/${total}`).toBe(text)
  })

  it('counts with units and sums up the bin', () => {
    expect(countText(1, ['page', 'pages'])).toBe('1 page')
    expect(countText(0, ['file', 'files'])).toBe('0 files')
    expect(binSummary({ bytes: 0, count: 0 })).toBe('Nothing deleted')
    expect(binSummary({ bytes: 2048, count: 1 })).toBe('1 deleted item · 2.0 KB')
    expect(binSummary({ bytes: 2048, count: 3 })).toBe('3 deleted items · 2.0 KB')
  })

  it('names the chart with the total and every category', () => {
    const usage = {
      total: 3072,
      path: '/home/u/Documents/Duzarer',
      categories: [
        { id: 'pages', bytes: 1024, count: 1 },
        { id: 'notebooks', bytes: 0, count: 0 },
        { id: 'images', bytes: 2048, count: 2 },
        { id: 'media', bytes: 0, count: 0 },
        { id: 'trash', bytes: 0, count: 0 },
        { id: 'other', bytes: 0, count: 0 },
      ],
    }
    expect(chartLabel(usage)).toBe(
      'Storage by category. Total 3.0 KB. Pages 1.0 KB, Notebooks 0 B, Images 2.0 KB, Media 0 B, Recycle Bin 0 B, Other 0 B.',
    )
  })

  it('shortens a long folder path to its last folders', () => {
    expect(shortenPath('/home/u/Documents/Duzarer')).toBe('/home/u/Documents/Duzarer')
    const long = '/home/someone-with-a-long-name/projects/nested/deeper/Documents/Duzarer'
    expect(shortenPath(long)).toBe('…/projects/nested/deeper/Documents/Duzarer')
    expect(shortenPath(long).length).toBeLessThanOrEqual(48)
    expect(shortenPath(`/x/${'a'.repeat(60)}`)).toBe(`…${'a'.repeat(47)}`)
  })
})
