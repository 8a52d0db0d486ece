import { afterEach, describe, expect, it, vi } from 'vitest'
import { COMPACT_VIEW, FULL_VIEW, fitCamera, toScreen, toWorld, wheelFactor, zoomAbout } from './camera'
import { labelCentre, labelOpacity, labelText, nodeRadius } from './renderer'
import type { Vertex } from './types'

const saved: string[] = []
vi.mock('../shell/backend', () => ({
  backend: {
    loadGraphLayout: () => Promise.resolve(''),
    saveGraphLayout: (json: string) => {
      saved.push(json)
      return Promise.resolve(null)
    },
  },
}))

describe('camera', () => {
  it('the wheel zooms about the pointer: the world point under it stays put', () => {
    const cam = { x: 10, y: -5, zoom: 1.5 }
    const before = toWorld(cam, 800, 600, 620, 90)
    const after = zoomAbout(cam, 800, 600, 620, 90, 1.7)
    expect(after.zoom).toBeCloseTo(2.55)
    const [sx, sy] = toScreen(after, 800, 600, ...before)
    expect(sx).toBeCloseTo(620)
    expect(sy).toBeCloseTo(90)
    expect(zoomAbout(cam, 800, 600, 0, 0, 100).zoom).toBe(8)
    expect(zoomAbout(cam, 800, 600, 0, 0, 0.0001).zoom).toBe(0.05)
  })

  it('wheel steps: line and page units, touchpad pinches and plain touchpad scrolls', () => {
    expect(wheelFactor(3, 1, false)).toBeCloseTo(Math.exp(-0.15))
    expect(wheelFactor(-10, 0, true)).toBeCloseTo(Math.exp(0.1))
    expect(wheelFactor(100, 0, false)).toBeCloseTo(Math.exp(-0.15))
  })

  it('fitting keeps the margin and the zoom limits of the full and the compact view', () => {
    const bounds = { minX: -100, maxX: 300, minY: 0, maxY: 100 }
    expect(fitCamera(bounds, 520, 400, FULL_VIEW)).toEqual({ x: 100, y: 50, zoom: 1 })
    expect(fitCamera(bounds, 448, 400, COMPACT_VIEW).zoom).toBe(1)
    const dot = { minX: 5, maxX: 5, minY: 5, maxY: 5 }
    expect(fitCamera(dot, 500, 500, FULL_VIEW).zoom).toBe(2.2)
    expect(fitCamera(dot, 500, 500, COMPACT_VIEW).zoom).toBe(1.6)
    expect(fitCamera({ minX: 0, maxX: 1e6, minY: 0, maxY: 1 }, 500, 500, FULL_VIEW).zoom).toBe(0.05)
  })
})

describe('drawing rules', () => {
  const vertex = (kind: Vertex['kind'], degree: number): Vertex => ({ id: 'x', label: 'x', kind, note: null, degree })

  it('radius grows with the degree, notebooks a little larger, never below 2', () => {
    expect(nodeRadius(vertex('page', 0), 1)).toBe(3)
    expect(nodeRadius(vertex('page', 4), 1)).toBeCloseTo(6.2)
    expect(nodeRadius(vertex('notebook', 4), 2)).toBeCloseTo(15.4)
    expect(nodeRadius(vertex('page', 9), 0.1)).toBe(2)
  })

  it('labels fade in between t and 1.5 t; long ones are cut to 38 characters and an ellipsis', () => {
    expect(labelOpacity(1.05, 0, false)).toBe(0)
    expect(labelOpacity(1.3125, 0, false)).toBeCloseTo(0.5)
    expect(labelOpacity(1.6, 0, false)).toBe(1)
    // Compact labels wait until t × 1.3.
    expect(labelOpacity(1.365, 0, true)).toBeCloseTo(0)
    expect(labelOpacity(1.575, 0, true)).toBeCloseTo(0.31, 2)
    expect(labelOpacity(1.05 * 2 ** -1.8 * 1.5, -3, false)).toBeCloseTo(1)
    expect(labelText('a'.repeat(40))).toBe('a'.repeat(40))
    expect(labelText('é'.repeat(41))).toBe(`${'é'.repeat(38)}…`)
  })

  it('a label of the small graph stays whole inside its canvas', () => {
    // [node x, label width, canvas width] → label centre
    const cases: [number, number, number, number][] = [
      [100, 40, 200, 100], // room on both sides: under its node
      [10, 100, 200, 52], // near the left edge: pushed right
      [195, 60, 200, 168], // near the right edge: pushed left
      [30, 250, 200, 100], // wider than the canvas (already shortened): centred
    ]
    for (const [sx, textWidth, canvasWidth, centre] of cases) expect(labelCentre(sx, textWidth, canvasWidth)).toBe(centre)
  })
})

describe('saved layout', () => {
  afterEach(() => vi.useRealTimers())

  it('reads only id → [x, y] pairs and writes whole numbers', async () => {
    const { layoutText, parseLayout } = await import('./layout')
    expect([...parseLayout('{"a":[1.5,2],"b":[1],"c":"x","d":[null,1],"e":[3,-4]}')]).toEqual([
      ['a', [1.5, 2]],
      ['e', [3, -4]],
    ])
    for (const junk of ['', '[1,2]', 'null', '{']) expect(parseLayout(junk).size).toBe(0)
    expect(layoutText(new Map([['a', [1.5, -2.5]]]))).toBe('{"a":[2,-2]}')
  })

  it('the global positions are written once, 800 ms after the last change; Re-arrange writes an empty layout', async () => {
    vi.useFakeTimers()
    const { cachedPositions, forgetPositions, storePositions } = await import('./layout')
    saved.length = 0
    storePositions('global', new Map([['a', [1, 1]]]))
    vi.advanceTimersByTime(500)
    storePositions('global', new Map([['a', [2, 2]]]))
    storePositions('local:p', new Map([['a', [3, 3]]]))
    vi.advanceTimersByTime(799)
    expect(saved).toEqual([])
    vi.advanceTimersByTime(1)
    expect(saved).toEqual(['{"a":[2,2]}'])
    expect(cachedPositions('local:p')?.get('a')).toEqual([3, 3])
    forgetPositions('global')
    forgetPositions('local:p')
    expect(cachedPositions('global')).toBeUndefined()
    vi.advanceTimersByTime(800)
    expect(saved).toEqual(['{"a":[2,2]}', '{}'])
  })
})
