// GraphSimulation: a velocity-based force layout. Links pull their ends toward a rest length,
// every node pushes the others away (through the quadtree), a weak force pulls everything to
// the centre, and velocities are damped each tick. Alpha, the "temperature", scales all forces
// and cools toward alphaTarget; the layout rests once it falls below 0.001.
// Positions and velocities live in typed arrays indexed like the ids, so a tick allocates nothing.

import { Quadtree } from './quadtree'

export interface Forces {
  centerForce: number
  repelForce: number
  linkForce: number
  linkDistance: number
}

export type Point = [number, number]

const ALPHA_MIN = 0.001
const ALPHA_DECAY = 1 - ALPHA_MIN ** (1 / 300)
const VELOCITY_KEEP = 0.6
const NEIGHBOUR_OFFSET = 20
const GOLDEN_ANGLE = Math.PI * (3 - Math.sqrt(5))

/** What setGraph found: how many nodes kept or were given a known position, and how many are new. */
export interface GraphChange {
  known: number
  restored: number
  added: number
}

/** A small seeded generator (mulberry32) for the directions of new nodes, so a seed fixes the layout. */
function seededRandom(seed: number): () => number {
  let state = seed >>> 0
  return () => {
    state = (state + 0x6d2b79f5) >>> 0
    let t = state
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
}

export class GraphSimulation {
  n = 0
  ids: string[] = []
  x = new Float64Array(0)
  y = new Float64Array(0)
  vx = new Float64Array(0)
  vy = new Float64Array(0)
  /** The fixed position of a pinned node; NaN when free. */
  fx = new Float64Array(0)
  fy = new Float64Array(0)
  /** Links as index pairs, with each link's bias and strength. */
  source = new Int32Array(0)
  target = new Int32Array(0)
  private bias = new Float64Array(0)
  private strength = new Float64Array(0)
  readonly index = new Map<string, number>()
  alpha = 1
  alphaTarget = 0
  forces: Forces = { centerForce: 0.5, repelForce: 10, linkForce: 1, linkDistance: 120 }
  private readonly tree = new Quadtree()
  private readonly random: () => number
  private jitterState = 1
  /** Bound once, so the repulsion loop does not make a closure per tick. */
  readonly jitter = (): number => {
    this.jitterState = (Math.imul(this.jitterState, 1664525) + 1013904223) >>> 0
    return (this.jitterState / 4294967296 - 0.5) * 1e-6
  }

  constructor(seed = 1) {
    this.random = seededRandom(seed)
  }

  /**
   * Replaces the graph. A node keeps the position it had under the same id, else takes the one
   * `restore` knows for it; pins are cleared. A new node starts 20 units from a neighbour that
   * had a position, in a random direction, or else on a spiral around the origin.
   */
  setGraph(ids: readonly string[], links: readonly Point[], restore?: ReadonlyMap<string, Point>): GraphChange {
    const n = ids.length
    const old = { index: new Map(this.index), x: this.x, y: this.y, vx: this.vx, vy: this.vy }
    this.n = n
    this.ids = [...ids]
    this.index.clear()
    ids.forEach((id, i) => this.index.set(id, i))
    this.x = new Float64Array(n)
    this.y = new Float64Array(n)
    this.vx = new Float64Array(n)
    this.vy = new Float64Array(n)
    this.fx = new Float64Array(n).fill(NaN)
    this.fy = new Float64Array(n).fill(NaN)

    const placed = new Uint8Array(n)
    const change: GraphChange = { known: 0, restored: 0, added: 0 }
    for (let i = 0; i < n; i++) {
      const before = old.index.get(ids[i])
      const saved = restore?.get(ids[i])
      if (before !== undefined) {
        this.x[i] = old.x[before]
        this.y[i] = old.y[before]
        this.vx[i] = old.vx[before]
        this.vy[i] = old.vy[before]
      } else if (saved && Number.isFinite(saved[0]) && Number.isFinite(saved[1])) {
        this.x[i] = saved[0]
        this.y[i] = saved[1]
        change.restored++
      } else continue
      placed[i] = 1
      change.known++
    }

    this.setLinks(links)
    const neighbours = this.neighbourLists()
    for (let i = 0; i < n; i++) {
      if (placed[i]) continue
      change.added++
      const anchor = neighbours[i].find((j) => placed[j] === 1)
      if (anchor !== undefined) {
        const angle = this.random() * 2 * Math.PI
        this.x[i] = this.x[anchor] + NEIGHBOUR_OFFSET * Math.cos(angle)
        this.y[i] = this.y[anchor] + NEIGHBOUR_OFFSET * Math.sin(angle)
      } else this.placeOnSpiral(i)
    }
    return change
  }

  /** Places every node anew on the spiral, as if the layout had never run. */
  rearrange(): void {
    for (let i = 0; i < this.n; i++) {
      this.placeOnSpiral(i)
      this.vx[i] = 0
      this.vy[i] = 0
    }
    this.reheat(1)
  }

  setForces(forces: Forces): void {
    this.forces = { ...forces }
  }

  /** Raises alpha to at least `value`. */
  reheat(value: number): void {
    this.alpha = Math.max(this.alpha, value)
  }

  running(): boolean {
    return this.alpha >= ALPHA_MIN || this.alphaTarget > 0
  }

  pin(i: number, x: number, y: number): void {
    this.fx[i] = x
    this.fy[i] = y
  }

  unpin(i: number): void {
    this.fx[i] = NaN
    this.fy[i] = NaN
  }

  tick(): void {
    this.alpha += (this.alphaTarget - this.alpha) * ALPHA_DECAY
    const alpha = this.alpha
    if (this.forces.linkForce > 0) this.applyLinks(alpha)
    if (this.forces.repelForce > 0 && this.n > 1) {
      const s = -this.forces.repelForce * 30 * 0.25 * alpha
      this.tree.build(this.x, this.y, this.n)
      // In the tree's order, so each walk starts where the last one left the cache.
      const order = this.tree.order
      for (let k = 0; k < this.n; k++) this.tree.repel(order[k], this.x, this.y, this.vx, this.vy, s, this.jitter)
    }
    const pull = this.forces.centerForce * 0.08 * alpha
    for (let i = 0; i < this.n; i++) {
      this.vx[i] -= this.x[i] * pull
      this.vy[i] -= this.y[i] * pull
    }
    for (let i = 0; i < this.n; i++) {
      if (!Number.isNaN(this.fx[i])) {
        this.x[i] = this.fx[i]
        this.y[i] = this.fy[i]
        this.vx[i] = 0
        this.vy[i] = 0
      } else {
        this.vx[i] *= VELOCITY_KEEP
        this.vy[i] *= VELOCITY_KEEP
        this.x[i] += this.vx[i]
        this.y[i] += this.vy[i]
      }
    }
  }

  /** The current positions that are finite numbers, by id. */
  positions(): Map<string, Point> {
    const result = new Map<string, Point>()
    for (let i = 0; i < this.n; i++) {
      if (Number.isFinite(this.x[i]) && Number.isFinite(this.y[i])) result.set(this.ids[i], [this.x[i], this.y[i]])
    }
    return result
  }

  private applyLinks(alpha: number): void {
    const rest = this.forces.linkDistance * 0.5
    const { x, y, vx, vy, source, target } = this
    for (let k = 0; k < source.length; k++) {
      const s = source[k]
      const t = target[k]
      let dx = x[t] + vx[t] - x[s] - vx[s]
      let dy = y[t] + vy[t] - y[s] - vy[s]
      if (dx === 0) dx = this.jitter()
      if (dy === 0) dy = this.jitter()
      const length = Math.sqrt(dx * dx + dy * dy)
      const l = ((length - rest) / length) * alpha * this.strength[k] * this.forces.linkForce
      dx *= l
      dy *= l
      const b = this.bias[k]
      vx[t] -= dx * b
      vy[t] -= dy * b
      vx[s] += dx * (1 - b)
      vy[s] += dy * (1 - b)
    }
  }

  private setLinks(links: readonly Point[]): void {
    const m = links.length
    this.source = new Int32Array(m)
    this.target = new Int32Array(m)
    this.bias = new Float64Array(m)
    this.strength = new Float64Array(m)
    const degree = new Int32Array(this.n)
    links.forEach(([s, t], k) => {
      this.source[k] = s
      this.target[k] = t
      degree[s]++
      degree[t]++
    })
    for (let k = 0; k < m; k++) {
      const ds = degree[this.source[k]]
      const dt = degree[this.target[k]]
      this.bias[k] = ds + dt === 0 ? 1 : ds / (ds + dt)
      this.strength[k] = 1 / Math.max(1, Math.min(ds, dt))
    }
  }

  private neighbourLists(): number[][] {
    const lists: number[][] = Array.from({ length: this.n }, () => [])
    for (let k = 0; k < this.source.length; k++) {
      lists[this.source[k]].push(this.target[k])
      lists[this.target[k]].push(this.source[k])
    }
    return lists
  }

  private placeOnSpiral(i: number): void {
    const radius = 10 * Math.sqrt(0.5 + i)
    const angle = i * GOLDEN_ANGLE
    this.x[i] = radius * Math.cos(angle)
    this.y[i] = radius * Math.sin(angle)
  }
}
