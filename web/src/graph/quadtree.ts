// The quadtree behind the repulsion: every node is pushed away from every other, with distant
// groups of nodes acting as one body at their centre of mass (Barnes–Hut). Cells live in typed
// arrays that are reused from tick to tick and only grow, so a tick allocates nothing.

/** A cell acts as one body when side² / distance² is below this (θ = 0.9). */
export const THETA_SQUARED = 0.81
/** Below this depth cells split; deeper leaves keep all their points. */
const MAX_DEPTH = 24
const STACK_SIZE = 4 * (MAX_DEPTH + 2) + 1

export class Quadtree {
  private capacity = 0
  private cells = 0
  /** Index of a cell's first of four children, or −1 for a leaf. */
  private child = new Int32Array(0)
  /** First point of a leaf's list, or −1. */
  private head = new Int32Array(0)
  private count = new Float64Array(0)
  private massX = new Float64Array(0)
  private massY = new Float64Array(0)
  /** Next point in the same leaf, per point. */
  private nextPoint = new Int32Array(0)
  /** The points in the tree's depth-first order: neighbours in space come one after another. */
  order = new Int32Array(0)
  private readonly stackCell = new Int32Array(STACK_SIZE)
  private readonly stackDepth = new Int32Array(STACK_SIZE)
  /** side² of a cell at each depth. */
  private readonly sideSquared = new Float64Array(MAX_DEPTH + 2)
  private rootX = 0
  private rootY = 0
  private rootSide = 1

  /** Builds the tree over the first `n` points. */
  build(x: Float64Array, y: Float64Array, n: number): void {
    if (this.nextPoint.length < n) this.nextPoint = new Int32Array(Math.max(n, this.nextPoint.length * 2))
    if (this.order.length !== n) this.order = new Int32Array(n)
    let minX = Infinity
    let minY = Infinity
    let maxX = -Infinity
    let maxY = -Infinity
    for (let i = 0; i < n; i++) {
      if (x[i] < minX) minX = x[i]
      if (x[i] > maxX) maxX = x[i]
      if (y[i] < minY) minY = y[i]
      if (y[i] > maxY) maxY = y[i]
    }
    // The bounding square, one unit wider than the points so the largest stay inside.
    this.rootX = minX
    this.rootY = minY
    this.rootSide = Math.max(maxX - minX, maxY - minY, 1) + 1
    for (let d = 0; d < this.sideSquared.length; d++) {
      const side = this.rootSide / 2 ** d
      this.sideSquared[d] = side * side
    }
    this.cells = 0
    this.allocate(1)
    for (let i = 0; i < n; i++) this.insert(i, x, y)
    this.accumulate(x, y)
    this.orderPoints()
  }

  /** Fills `order` by walking the tree depth first. */
  private orderPoints(): void {
    const { child, head, nextPoint, stackCell, order } = this
    let top = 1
    let k = 0
    stackCell[0] = 0
    while (top > 0) {
      const c = stackCell[--top]
      const first = child[c]
      if (first >= 0) {
        for (let q = first + 3; q >= first; q--) if (this.count[q] > 0) stackCell[top++] = q
      } else {
        for (let p = head[c]; p >= 0; p = nextPoint[p]) order[k++] = p
      }
    }
  }

  /**
   * Adds to (vx[i], vy[i]) the push of every other point on point i, for strength s (negative
   * pushes apart). `jitter` replaces zero components so coincident points separate.
   */
  repel(i: number, x: Float64Array, y: Float64Array, vx: Float64Array, vy: Float64Array, s: number, jitter: () => number): void {
    // Locals rather than fields: this loop runs for every node on every tick.
    const { child, head, count, massX, massY, nextPoint, stackCell, stackDepth, sideSquared } = this
    const xi = x[i]
    const yi = y[i]
    let ax = 0
    let ay = 0
    stackCell[0] = 0
    stackDepth[0] = 0
    let top = 1
    while (top > 0) {
      top--
      const c = stackCell[top]
      const depth = stackDepth[top]
      const n = count[c]
      const first = child[c]
      if (first >= 0) {
        const dx = massX[c] - xi
        const dy = massY[c] - yi
        let l = dx * dx + dy * dy
        if (sideSquared[depth] < THETA_SQUARED * (l > 1 ? l : 1)) {
          if (l < 1) l = 1
          const f = (s * n) / l
          ax += dx * f
          ay += dy * f
          continue
        }
        for (let q = first; q < first + 4; q++) {
          if (count[q] === 0) continue
          stackCell[top] = q
          stackDepth[top] = depth + 1
          top++
        }
        continue
      }
      for (let p = head[c]; p >= 0; p = nextPoint[p]) {
        if (p === i) continue
        let dx = x[p] - xi
        let dy = y[p] - yi
        if (dx === 0) dx = jitter()
        if (dy === 0) dy = jitter()
        let l = dx * dx + dy * dy
        if (l < 1) l = Math.sqrt(l)
        ax += (dx * s) / l
        ay += (dy * s) / l
      }
    }
    vx[i] += ax
    vy[i] += ay
  }

  private allocate(n: number): number {
    const first = this.cells
    if (first + n > this.capacity) this.grow(first + n)
    for (let c = first; c < first + n; c++) {
      this.child[c] = -1
      this.head[c] = -1
    }
    this.cells += n
    return first
  }

  private grow(needed: number): void {
    const capacity = Math.max(needed, this.capacity * 2, 64)
    const grown = <T extends Int32Array | Float64Array>(old: T, make: (n: number) => T): T => {
      const array = make(capacity)
      array.set(old)
      return array
    }
    this.child = grown(this.child, (n) => new Int32Array(n))
    this.head = grown(this.head, (n) => new Int32Array(n))
    this.count = grown(this.count, (n) => new Float64Array(n))
    this.massX = grown(this.massX, (n) => new Float64Array(n))
    this.massY = grown(this.massY, (n) => new Float64Array(n))
    this.capacity = capacity
  }

  private insert(i: number, x: Float64Array, y: Float64Array): void {
    const px = x[i]
    const py = y[i]
    let c = 0
    let cx = this.rootX
    let cy = this.rootY
    let side = this.rootSide
    let depth = 0
    for (;;) {
      const first = this.child[c]
      if (first >= 0) {
        side /= 2
        const right = px >= cx + side ? 1 : 0
        const below = py >= cy + side ? 1 : 0
        cx += right * side
        cy += below * side
        c = first + right + 2 * below
        depth++
        continue
      }
      const h = this.head[c]
      if (h < 0 || (x[h] === px && y[h] === py) || depth > MAX_DEPTH) {
        this.nextPoint[i] = h
        this.head[c] = i
        return
      }
      // Split the leaf: its points all coincide, so they move together into one child.
      const children = this.allocate(4)
      this.child[c] = children
      const half = side / 2
      const q = children + (x[h] >= cx + half ? 1 : 0) + 2 * (y[h] >= cy + half ? 1 : 0)
      this.head[q] = h
      this.head[c] = -1
    }
  }

  /** Counts and centres of mass, children before parents (children always have higher indices). */
  private accumulate(x: Float64Array, y: Float64Array): void {
    for (let c = this.cells - 1; c >= 0; c--) {
      let count = 0
      let sx = 0
      let sy = 0
      const first = this.child[c]
      if (first >= 0) {
        for (let q = first; q < first + 4; q++) {
          const n = this.count[q]
          count += n
          sx += this.massX[q] * n
          sy += this.massY[q] * n
        }
      } else {
        for (let p = this.head[c]; p >= 0; p = this.nextPoint[p]) {
          count++
          sx += x[p]
          sy += y[p]
        }
      }
      this.count[c] = count
      this.massX[c] = count > 0 ? sx / count : 0
      this.massY[c] = count > 0 ? sy / count : 0
    }
  }
}
