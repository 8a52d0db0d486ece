import { expect, test } from 'vitest'
import { fitView, openingView, toDiagram, wheelZoom, zoomAbout } from './view'

const size = { width: 800, height: 600 }

test('opening: 100 % when the content fits with its margin, else fitted at no more than 1; fit: at most 1.5', () => {
  expect(openingView({ x: 0, y: 0, w: 400, h: 300 }, size)).toEqual({ zoom: 1, panX: 200, panY: 150 })
  expect(openingView({ x: 0, y: 0, w: 1520, h: 300 }, size).zoom).toBe(0.5)
  expect(fitView({ x: 0, y: 0, w: 100, h: 100 }, size, 40, 1.5).zoom).toBe(1.5)
  expect(fitView({ x: 0, y: 0, w: 100000, h: 100 }, size, 40, 1.5).zoom).toBe(0.2)
})

test('zooming keeps the point under the pointer in place and stays between 0.2 and 4', () => {
  const view = { zoom: 1, panX: 10, panY: 20 }
  const anchor = { x: 300, y: 200 }
  const zoomed = wheelZoom(view, -200, anchor)
  expect(zoomed.zoom).toBeCloseTo(Math.exp(0.3))
  const before = toDiagram(view, anchor)
  const after = toDiagram(zoomed, anchor)
  expect(after.x).toBeCloseTo(before.x)
  expect(after.y).toBeCloseTo(before.y)
  expect(zoomAbout(view, 10, anchor).zoom).toBe(4)
  expect(zoomAbout(view, 0.01, anchor).zoom).toBe(0.2)
})
