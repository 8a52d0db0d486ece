import { describe, expect, it } from 'vitest'
import { Quadtree } from './quadtree'
import { GraphSimulation, type Point } from './simulation'

/** A random graph from a fixed seed: n nodes, m links, as ids and index pairs. */
function randomGraph(n: number, m: number, seed = 7): { ids: string[]; links: Point[] } {
  let state = seed
  const next = () => {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0
    return state / 4294967296
  }
  const ids = Array.from({ length: n }, (_, i) => `n${i}`)
  const links: Point[] = []
  for (let k = 0; k < m; k++) {
    const s = Math.floor(next() * n)
    const t = Math.floor(next() * n)
    if (s !== t) links.push([s, t])
  }
  return { ids, links }
}

function settle(sim: GraphSimulation, maxTicks = 1000): number {
  let ticks = 0
  while (sim.running() && ticks < maxTicks) {
    sim.tick()
    ticks++
  }
  return ticks
}

describe('GraphSimulation', () => {
  it('a fixed seed gives a fixed layout, which comes to rest', () => {
    const layout = () => {
      const { ids, links } = randomGraph(120, 200)
      const sim = new GraphSimulation(3)
      sim.setGraph(ids, links)
      const ticks = settle(sim)
      return { ticks, x: Array.from(sim.x), y: Array.from(sim.y) }
    }
    const a = layout()
    const b = layout()
    expect(a).toEqual(b)
    // Alpha falls from 1 below 0.001 in 300 ticks.
    expect(a.ticks).toBe(300)
    expect(a.x.every(Number.isFinite)).toBe(true)
  })

  it('first placement: a spiral around the origin, then new nodes 20 units from a placed neighbour', () => {
    const sim = new GraphSimulation()
    expect(sim.setGraph(['a', 'b'], [[0, 1]])).toEqual({ known: 0, restored: 0, added: 2 })
    expect(Math.hypot(sim.x[0], sim.y[0])).toBeCloseTo(10 * Math.sqrt(0.5))
    expect(Math.hypot(sim.x[1], sim.y[1])).toBeCloseTo(10 * Math.sqrt(1.5))
    sim.x[0] = 500
    sim.y[0] = -300
    // b keeps its place, c joins a, d joins nobody known and goes on the spiral.
    const change = sim.setGraph(['c', 'a', 'b', 'd'], [[0, 1], [3, 3]])
    expect(change).toEqual({ known: 2, restored: 0, added: 2 })
    expect(Math.hypot(sim.x[0] - 500, sim.y[0] + 300)).toBeCloseTo(20)
    expect(Math.hypot(sim.x[3], sim.y[3])).toBeCloseTo(10 * Math.sqrt(3.5))
  })

  it('positions restore from a saved layout unless the node is live already', () => {
    const sim = new GraphSimulation()
    sim.setGraph(['a'], [])
    const saved = new Map<string, Point>([
      ['a', [1, 1]],
      ['b', [40, -2]],
      ['c', [NaN, 3]],
    ])
    expect(sim.setGraph(['a', 'b', 'c'], [], saved)).toEqual({ known: 2, restored: 1, added: 1 })
    expect([sim.x[1], sim.y[1]]).toEqual([40, -2])
    expect(sim.x[0]).not.toBe(1)
  })

  it('coincident points separate', () => {
    const sim = new GraphSimulation()
    const ids = Array.from({ length: 30 }, (_, i) => `n${i}`)
    sim.setGraph(ids, [], new Map(ids.map((id) => [id, [5, 5] as Point])))
    for (let t = 0; t < 50; t++) sim.tick()
    const seen = new Set(ids.map((_, i) => `${sim.x[i].toFixed(3)},${sim.y[i].toFixed(3)}`))
    expect(seen.size).toBe(30)
    let closest = Infinity
    for (let i = 0; i < 30; i++) for (let j = i + 1; j < 30; j++) closest = Math.min(closest, Math.hypot(sim.x[i] - sim.x[j], sim.y[i] - sim.y[j]))
    expect(closest).toBeGreaterThan(1)
  })

  it('a pinned node stays where it is pinned; links pull toward half the link distance', () => {
    const sim = new GraphSimulation()
    sim.setForces({ centerForce: 0, repelForce: 0, linkForce: 1, linkDistance: 100 })
    sim.setGraph(['a', 'b'], [[0, 1]])
    sim.pin(0, 0, 0)
    settle(sim, 5000)
    expect([sim.x[0], sim.y[0]]).toEqual([0, 0])
    expect(Math.hypot(sim.x[1], sim.y[1])).toBeCloseTo(50, 0)
  })

  it('reheating, alpha target and rearranging', () => {
    const sim = new GraphSimulation()
    sim.setGraph(['a', 'b'], [[0, 1]])
    settle(sim)
    expect(sim.running()).toBe(false)
    sim.reheat(0.05)
    expect(sim.alpha).toBe(0.05)
    sim.reheat(0.01)
    expect(sim.alpha).toBe(0.05)
    sim.alphaTarget = 0.3
    for (let t = 0; t < 2000; t++) sim.tick()
    expect(sim.running()).toBe(true)
    expect(sim.alpha).toBeCloseTo(0.3, 3)
    sim.alphaTarget = 0
    sim.x[0] = 1000
    sim.rearrange()
    expect(sim.alpha).toBe(1)
    expect(Math.hypot(sim.x[0], sim.y[0])).toBeCloseTo(10 * Math.sqrt(0.5))
  })
})

describe('Quadtree repulsion', () => {
  /** The exact push of every other point, with the same rules for close points. */
  function directSum(x: Float64Array, y: Float64Array, s: number): [Float64Array, Float64Array] {
    const n = x.length
    const vx = new Float64Array(n)
    const vy = new Float64Array(n)
    for (let i = 0; i < n; i++) {
      for (let j = 0; j < n; j++) {
        if (i === j) continue
        const dx = x[j] - x[i]
        const dy = y[j] - y[i]
        let l = dx * dx + dy * dy
        if (l < 1) l = Math.sqrt(l)
        vx[i] += (dx * s) / l
        vy[i] += (dy * s) / l
      }
    }
    return [vx, vy]
  }

  it('matches the direct sum within a few percent on a random layout of 400 points', () => {
    let state = 11
    const next = () => {
      state = (Math.imul(state, 1664525) + 1013904223) >>> 0
      return state / 4294967296
    }
    const n = 400
    const x = new Float64Array(n)
    const y = new Float64Array(n)
    for (let i = 0; i < n; i++) {
      // Clusters of different density, as real layouts have.
      const cluster = i % 4
      x[i] = cluster * 300 + (next() - 0.5) * (50 + cluster * 100)
      y[i] = (cluster % 2) * 200 + (next() - 0.5) * (50 + cluster * 100)
    }
    const s = -75
    const [ex, ey] = directSum(x, y, s)
    const tree = new Quadtree()
    tree.build(x, y, n)
    const vx = new Float64Array(n)
    const vy = new Float64Array(n)
    for (let i = 0; i < n; i++) tree.repel(i, x, y, vx, vy, s, () => 0)
    let error = 0
    let size = 0
    let worst = 0
    for (let i = 0; i < n; i++) {
      const e = Math.hypot(vx[i] - ex[i], vy[i] - ey[i])
      error += e
      size += Math.hypot(ex[i], ey[i])
      worst = Math.max(worst, e)
    }
    // On average within 2 % (θ = 0.9 is coarse on purpose); no point off by more than 15 % of
    // the mean push (a point whose pushes cancel out has a large error relative to its own total).
    expect(error / size).toBeLessThan(0.02)
    expect(worst / (size / n)).toBeLessThan(0.15)
  })
})
