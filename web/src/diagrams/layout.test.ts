import { describe, expect, test } from 'vitest'
import { arrange, treeLayers } from './layout'
import { normalizeDiagram, type Diagram } from './model'

const chain = (grid = false): Diagram =>
  normalizeDiagram({
    grid,
    nodes: [
      { id: 'C', x: 500, y: 17, w: 120, h: 60 },
      { id: 'A', x: 13, y: 300, w: 120, h: 40 },
      { id: 'B', x: 250, y: 33, w: 100, h: 80 },
    ],
    edges: [
      { id: 'ab', from: 'A', to: 'B', fromPort: 'e', toPort: 'w', route: 'elbow', bend: 99 },
      { id: 'bc', from: 'B', to: 'C' },
    ],
  })

const at = (d: Diagram, id: string) => {
  const s = d.nodes.find((n) => n.id === id)!
  return { x: s.x, y: s.y }
}

describe('tree layouts', () => {
  test('A → B → C top to bottom: three layers, each 70 below the previous one\'s tallest shape, centred on the widest', () => {
    const d = arrange(chain(), ['A', 'B', 'C'], 'tree-down')
    // Top-left of the three was (13, 17); the widest layer is 120 wide.
    expect(at(d, 'A')).toEqual({ x: 13, y: 17 })
    expect(at(d, 'B')).toEqual({ x: 23, y: 17 + 40 + 70 })
    expect(at(d, 'C')).toEqual({ x: 13, y: 17 + 40 + 70 + 80 + 70 })
    // The connectors among them lose ports and bends.
    expect(d.edges[0]).toEqual({ id: 'ab', from: 'A', to: 'B', start: 'none', end: 'arrow', route: 'elbow', dashed: false, label: '' })
  })

  test('left to right puts layers side by side; with the grid on, places snap to 10', () => {
    const d = arrange(chain(true), ['A', 'B', 'C'], 'tree-right')
    expect(d.nodes.map((s) => [s.id, s.x % 10, s.y % 10])).toEqual([
      ['C', 0, 0],
      ['A', 0, 0],
      ['B', 0, 0],
    ])
    expect(at(d, 'A').x).toBeLessThan(at(d, 'B').x)
    expect(at(d, 'B').x).toBeLessThan(at(d, 'C').x)
  })

  test('a cycle still finishes: layers never reach the shape count', () => {
    const layers = treeLayers([{ id: 'A' }, { id: 'B' }], [{ from: 'A', to: 'B' }, { from: 'B', to: 'A' }])
    expect([...layers.values()].every((l) => l < 2)).toBe(true)
    const d = normalizeDiagram({ nodes: [{ id: 'A' }, { id: 'B' }, { id: 'C' }], edges: [{ from: 'A', to: 'B' }, { from: 'B', to: 'C' }, { from: 'C', to: 'A' }] })
    expect(arrange(d, ['A', 'B', 'C'], 'tree-down').nodes).toHaveLength(3)
  })

  test('children follow the order of their parents', () => {
    const d = normalizeDiagram({
      grid: false,
      nodes: [
        { id: 'left', x: 0, y: 0, w: 100, h: 40 },
        { id: 'right', x: 500, y: 0, w: 100, h: 40 },
        { id: 'ofRight', x: 0, y: 200, w: 100, h: 40 },
        { id: 'ofLeft', x: 400, y: 200, w: 100, h: 40 },
      ],
      edges: [
        { from: 'left', to: 'ofLeft' },
        { from: 'right', to: 'ofRight' },
      ],
    })
    const out = arrange(d, d.nodes.map((s) => s.id), 'tree-down')
    expect(at(out, 'ofLeft').x).toBeLessThan(at(out, 'ofRight').x)
  })
})

describe('grid layout', () => {
  test('sorted by y then x into ⌈√n⌉ columns, each shape centred in its cell, from the top-left', () => {
    const d = normalizeDiagram({
      grid: false,
      nodes: [
        { id: 'd', x: 0, y: 90, w: 60, h: 60 },
        { id: 'a', x: 10, y: 10, w: 100, h: 40 },
        { id: 'c', x: 5, y: 50, w: 40, h: 20 },
        { id: 'b', x: 90, y: 10, w: 80, h: 80 },
      ],
    })
    const out = arrange(d, ['a', 'b', 'c', 'd'], 'grid')
    // Columns 100 and 80 wide, rows 80 and 60 tall, gaps of 40, starting at (0, 10).
    expect([at(out, 'a'), at(out, 'b'), at(out, 'c'), at(out, 'd')]).toEqual([
      { x: 0, y: 30 },
      { x: 140, y: 10 },
      { x: 30, y: 150 },
      { x: 150, y: 130 },
    ])
  })

  test('fewer than two shapes are left alone', () => {
    const d = chain()
    expect(arrange(d, ['A'], 'grid')).toBe(d)
  })
})
