import { describe, expect, test } from 'vitest'
import { outlinePoint, portDirection, portPoint, polygonTouchesBox, rotatedCorners, shapeBox } from './geometry'
import { normalizeDiagram, type DiagramConnector, type DiagramShape } from './model'
import { ELBOW_STUB, facingPort, routeConnector, simplify } from './routing'

const shape = (raw: Record<string, unknown>): DiagramShape => normalizeDiagram({ nodes: [raw] }).nodes[0]
const edge = (raw: Partial<DiagramConnector>): DiagramConnector => ({ id: 'e', from: 'a', to: 'b', start: 'none', end: 'arrow', route: 'straight', dashed: false, label: '', ...raw })
const round = (p: { x: number; y: number }) => ({ x: Math.round(p.x * 100) / 100, y: Math.round(p.y * 100) / 100 })

describe('ports', () => {
  test('sides in the middle, with the triangle, parallelogram, trapezoid and actor exceptions', () => {
    const box = { x: 0, y: 0, w: 100, h: 60 }
    const cases: [string, Record<string, { x: number; y: number }>][] = [
      ['rect', { n: { x: 50, y: 0 }, e: { x: 100, y: 30 }, s: { x: 50, y: 60 }, w: { x: 0, y: 30 } }],
      ['triangle', { e: { x: 75, y: 30 }, w: { x: 25, y: 30 } }],
      ['parallelogram', { e: { x: 90, y: 30 }, w: { x: 10, y: 30 } }],
      ['trapezoid', { e: { x: 90, y: 30 }, w: { x: 10, y: 30 } }],
      ['actor', { n: { x: 50, y: 0 }, s: { x: 50, y: 60 } }],
    ]
    for (const [kind, ports] of cases) {
      const s = shape({ kind, ...box })
      for (const [port, at] of Object.entries(ports)) expect([kind, port, round(portPoint(s, port as 'n'))]).toEqual([kind, port, at])
    }
    // A narrow parallelogram moves its side ports in by half of a quarter of its width.
    expect(round(portPoint(shape({ kind: 'parallelogram', x: 0, y: 0, w: 40, h: 20 }), 'w'))).toEqual({ x: 5, y: 10 })
  })

  test('ports turn with the shape; their direction snaps to the nearest axis', () => {
    const s = shape({ kind: 'rect', x: 0, y: 0, w: 100, h: 60, rot: 90 })
    expect(round(portPoint(s, 'n'))).toEqual({ x: 80, y: 30 })
    expect(portDirection(s, 'n')).toEqual({ x: 1, y: 0 })
    expect(portDirection(shape({ kind: 'rect', rot: 30 }), 'e')).toEqual({ x: 1, y: 0 })
    expect(portDirection(shape({ kind: 'rect', rot: 60 }), 'e')).toEqual({ x: 0, y: 1 })
  })
})

describe('outlines', () => {
  test('a line toward a point leaves an ellipse, a rhombus and a box where their outlines are', () => {
    const far = { x: 1000, y: 1000 }
    expect(round(outlinePoint(shape({ kind: 'ellipse', x: 0, y: 0, w: 100, h: 100 }), far))).toEqual({ x: 85.36, y: 85.36 })
    expect(round(outlinePoint(shape({ kind: 'diamond', x: 0, y: 0, w: 100, h: 100 }), far))).toEqual({ x: 75, y: 75 })
    expect(round(outlinePoint(shape({ kind: 'rect', x: 0, y: 0, w: 100, h: 50 }), { x: 1000, y: 25 }))).toEqual({ x: 100, y: 25 })
    expect(round(outlinePoint(shape({ kind: 'rect', x: 0, y: 0, w: 100, h: 50, rot: 90 }), { x: 50, y: 1000 }))).toEqual({ x: 50, y: 75 })
  })

  test('a turned box touches a rectangle only where its corners reach', () => {
    const s = shape({ kind: 'rect', x: 0, y: 0, w: 100, h: 100, rot: 45 })
    const corners = rotatedCorners(shapeBox(s), 45)
    expect(polygonTouchesBox(corners, { x: 95, y: 95, w: 20, h: 20 })).toBe(false)
    expect(polygonTouchesBox(corners, { x: 115, y: 45, w: 20, h: 10 })).toBe(true)
  })
})

describe('routes', () => {
  const a = shape({ id: 'a', kind: 'rect', x: 0, y: 0, w: 100, h: 60 })
  const b = shape({ id: 'b', kind: 'rect', x: 300, y: 200, w: 100, h: 60 })

  test('straight: from outline to outline toward the other centre, or between the given ports', () => {
    const free = routeConnector(edge({}), a, b)
    expect(free.points.map(round)).toEqual([{ x: 95, y: 60 }, { x: 305, y: 200 }])
    const ported = routeConnector(edge({ fromPort: 'e', toPort: 'n' }), a, b)
    expect(ported.points).toEqual([{ x: 100, y: 30 }, { x: 350, y: 200 }])
    expect(ported.d).toBe('M100 30 L350 200')
  })

  test('elbow: stubs of 18, a vertical middle at the bend for two side ports, one corner for mixed ports', () => {
    const middle = routeConnector(edge({ route: 'elbow', fromPort: 'e', toPort: 'w' }), a, b)
    expect(middle.points).toEqual([
      { x: 100, y: 30 },
      { x: 200, y: 30 },
      { x: 200, y: 230 },
      { x: 300, y: 230 },
    ])
    expect(middle.middle).toEqual({ axis: 'x', a: { x: 200, y: 30 }, b: { x: 200, y: 230 } })
    const bent = routeConnector(edge({ route: 'elbow', fromPort: 'e', toPort: 'w', bend: 150 }), a, b)
    expect(bent.points.map((p) => p.x)).toEqual([100, 150, 150, 300])
    const corner = routeConnector(edge({ route: 'elbow', fromPort: 'e', toPort: 'n' }), a, b)
    expect(corner.points).toEqual([
      { x: 100, y: 30 },
      { x: 350, y: 30 },
      { x: 350, y: 200 },
    ])
    expect(corner.middle).toBeUndefined()
    // Without ports, each end faces the other shape.
    const free = routeConnector(edge({ route: 'elbow' }), a, b)
    expect([free.start, free.end]).toEqual([{ x: 50, y: 60 }, { x: 350, y: 200 }])
    expect(ELBOW_STUB).toBe(18)
  })

  test('the facing side is the one whose direction dominates relative to the box size', () => {
    const wide = shape({ kind: 'rect', x: 0, y: 0, w: 200, h: 40 })
    expect(facingPort(wide, { x: 200, y: 120 })).toBe('s')
    expect(facingPort(wide, { x: 400, y: 60 })).toBe('e')
    expect(facingPort(wide, { x: 400, y: 60 }, 'n')).toBe('n')
  })

  test('curved: handles of max(40, distance / 2.5) along the port directions; the label at the middle', () => {
    const c = routeConnector(edge({ route: 'curved', fromPort: 'e', toPort: 'w' }), a, b)
    // distance from (100,30) to (300,230) is 282.84; / 2.5 = 113.14
    expect(c.d).toBe('M100 30 C213.14 30 186.86 230 300 230')
    expect(round(c.label)).toEqual({ x: 200, y: 130 })
    const near = shape({ id: 'b', kind: 'rect', x: 120, y: 0, w: 100, h: 60 })
    expect(routeConnector(edge({ route: 'curved', fromPort: 'e', toPort: 'w' }), a, near).d).toBe('M100 30 C140 30 80 30 120 30')
  })

  test('simplifying drops points under 0.5 apart and middle points on a straight line', () => {
    expect(simplify([{ x: 0, y: 0 }, { x: 0.2, y: 0 }, { x: 10, y: 0 }, { x: 20, y: 0 }, { x: 20, y: 5 }])).toEqual([
      { x: 0, y: 0 },
      { x: 20, y: 0 },
      { x: 20, y: 5 },
    ])
  })
})
