// GraphEngine: one canvas showing one graph. It runs the simulation one tick per animation
// frame while the layout moves, keeps the camera (fitting it to the nodes until the user takes
// over), answers the pointer (hover, drag a node, pan, wheel zoom, click to open, double click
// to fit) and draws a frame only when something changed. No React here: the component that
// owns the canvas feeds it the graph, the settings and the colours.

import {
  COMPACT_VIEW,
  FULL_VIEW,
  easeCamera,
  fitCamera,
  pointBounds,
  toWorld,
  wheelFactor,
  zoomAbout,
  type Camera,
  type ViewLimits,
} from './camera'
import { makePalette, type Palette } from './palette'
import { drawScene, labelText, nodeRadius, type Display } from './renderer'
import { GraphSimulation, type Forces, type Point } from './simulation'
import type { Graph, Vertex } from './types'

export interface EngineOptions {
  compact: boolean
  /** A click on a node (missing pages excepted). */
  onNodeClick: (vertex: Vertex) => void
  /** The layout came to rest (not while a node is held). */
  onRest: (positions: Map<string, Point>) => void
}

/** What the browser tests and the benchmark read from the canvas element. */
export interface GraphSnapshot {
  /** performance.now() of the first frame that drew nodes, and of the first time the layout rested; 0 before. */
  firstDrawAt: number
  restedAt: number
  resting: boolean
  fitting: boolean
  alpha: number
  camera: Camera
  nodes: { id: string; label: string; kind: string; x: number; y: number; sx: number; sy: number; r: number; fill: string; hollow: boolean }[]
}

export interface FrameTimes {
  /** Milliseconds per simulation tick and per whole frame (tick + draw), oldest first. */
  tick: number[]
  frame: number[]
}

const DRAG_THRESHOLD = 3
const PICK_SLOP = 4
const SAMPLE_LIMIT = 5000

type Press =
  | { kind: 'node'; index: number; x: number; y: number; moved: boolean }
  | { kind: 'pan'; x: number; y: number; camera: Camera; moved: boolean }

export class GraphEngine {
  readonly sim = new GraphSimulation()
  private readonly ctx: CanvasRenderingContext2D
  private readonly limits: ViewLimits
  private vertices: Vertex[] = []
  private dotted = new Uint8Array(0)
  private radius = new Float64Array(0)
  private labels: string[] = []
  private near = new Uint8Array(0)
  private centre = -1
  private hover = -1
  private focus = 0
  private camera: Camera
  private fitting = true
  /** The user moved the view (wheel, pan, keys, a dragged node): new data no longer refits it. */
  private userView = false
  private width = 0
  private height = 0
  private dpr = 0
  private display: Display = { showArrows: false, textFade: 0, nodeSize: 1, linkThickness: 1 }
  private palette: Palette = makePalette(false, '#3b82f6')
  private press: Press | null = null
  private frameRequest = 0
  private dirty = true
  private hasGraph = false
  private laidOut = false
  private wasRunning = false
  private readonly times: FrameTimes = { tick: [], frame: [] }
  private firstDrawAt = 0
  private restedAt = 0
  private readonly resizeObserver: ResizeObserver
  /** Stops the watch on the device pixel ratio (a window moved to another screen). */
  private stopRatioWatch = () => {}

  constructor(
    private readonly canvas: HTMLCanvasElement,
    private readonly options: EngineOptions,
  ) {
    const ctx = canvas.getContext('2d')
    if (!ctx) throw new Error('This window cannot draw on a canvas.')
    this.ctx = ctx
    this.limits = options.compact ? COMPACT_VIEW : FULL_VIEW
    this.camera = { x: 0, y: 0, zoom: this.limits.firstZoom }

    canvas.addEventListener('pointerdown', this.onPointerDown)
    canvas.addEventListener('pointermove', this.onPointerMove)
    canvas.addEventListener('pointerup', this.onPointerUp)
    canvas.addEventListener('pointercancel', this.onPointerUp)
    canvas.addEventListener('pointerleave', this.onPointerLeave)
    canvas.addEventListener('dblclick', this.onDoubleClick)
    canvas.addEventListener('wheel', this.onWheel, { passive: false })
    canvas.addEventListener('keydown', this.onKey)
    this.resizeObserver = new ResizeObserver(() => this.resize())
    this.resizeObserver.observe(canvas.parentElement ?? canvas)
    this.resize()
    Object.defineProperty(canvas, 'graphSnapshot', { value: () => this.snapshot(), configurable: true })
    Object.defineProperty(canvas, 'graphFrameTimes', { value: (reset = false) => this.frameTimes(reset), configurable: true })
  }

  destroy(): void {
    cancelAnimationFrame(this.frameRequest)
    this.frameRequest = 0
    this.resizeObserver.disconnect()
    this.stopRatioWatch()
    const c = this.canvas
    c.removeEventListener('pointerdown', this.onPointerDown)
    c.removeEventListener('pointermove', this.onPointerMove)
    c.removeEventListener('pointerup', this.onPointerUp)
    c.removeEventListener('pointercancel', this.onPointerUp)
    c.removeEventListener('pointerleave', this.onPointerLeave)
    c.removeEventListener('dblclick', this.onDoubleClick)
    c.removeEventListener('wheel', this.onWheel)
    c.removeEventListener('keydown', this.onKey)
  }

  /**
   * Shows a new data set; positions carry over by id. `restore` (a saved layout, given with the
   * first data set only) places the nodes it knows and fits the view at once.
   */
  setGraph(graph: Graph, centreId: string | null, restore?: ReadonlyMap<string, Point>): void {
    const index = new Map(graph.vertices.map((v, i) => [v.id, i]))
    const links: Point[] = []
    const dotted: number[] = []
    for (const e of graph.edges) {
      const s = index.get(e.source)
      const t = index.get(e.target)
      if (s === undefined || t === undefined) continue
      links.push([s, t])
      dotted.push(e.kind === 'link' ? 1 : 0)
    }
    // A saved layout applies until nodes have been laid out here once.
    const first = !this.laidOut
    this.hasGraph = true
    this.laidOut ||= graph.vertices.length > 0
    this.vertices = graph.vertices
    this.labels = graph.vertices.map((v) => labelText(v.label))
    this.centre = centreId === null ? -1 : (index.get(centreId) ?? -1)
    // The same nodes and links with other colours or labels (a group being edited) are not a
    // new data set: the layout stays as it is.
    if (this.sim.n > 0 && this.sameShape(graph, links, dotted)) {
      this.updateRadii()
      this.invalidate()
      return
    }
    const change = this.sim.setGraph(
      graph.vertices.map((v) => v.id),
      links,
      first ? restore : undefined,
    )
    this.dotted = Uint8Array.from(dotted)
    this.near = new Uint8Array(graph.vertices.length)
    this.hover = -1
    this.focus = 0
    this.press = null
    this.sim.alphaTarget = 0
    this.updateRadii()

    const n = graph.vertices.length
    if (change.restored > 0) {
      this.sim.reheat(change.known < n ? 0.3 : 0.05)
      this.fitNow()
    } else if (change.known === 0) this.sim.reheat(1)
    else if (change.added > 0) this.sim.reheat(0.5)
    else this.sim.reheat(0.15)
    // Until the user moves the view, it follows the graph as it changes.
    if (!this.userView) this.fitting = true
    this.invalidate()
  }

  private sameShape(graph: Graph, links: readonly Point[], dotted: readonly number[]): boolean {
    const { sim } = this
    return (
      graph.vertices.length === sim.n &&
      graph.vertices.every((v, i) => v.id === sim.ids[i]) &&
      links.length === sim.source.length &&
      links.every(([s, t], k) => s === sim.source[k] && t === sim.target[k] && dotted[k] === this.dotted[k])
    )
  }

  setForces(forces: Forces): void {
    const old = this.sim.forces
    const changed = (Object.keys(forces) as (keyof Forces)[]).some((k) => forces[k] !== old[k])
    if (!changed) return
    this.sim.setForces(forces)
    if (this.hasGraph) this.sim.reheat(0.3)
    this.invalidate()
  }

  setDisplay(display: Display): void {
    this.display = { ...display }
    this.updateRadii()
    this.invalidate()
  }

  setPalette(palette: Palette): void {
    this.palette = palette
    this.invalidate()
  }

  /** Every node placed anew and the layout run from the start. */
  rearrange(): void {
    this.sim.rearrange()
    this.fitting = true
    this.userView = false
    this.invalidate()
  }

  /** Fits the view to the nodes again, easing there, and stirs the layout a little. */
  refit(): void {
    this.fitting = true
    this.userView = false
    this.sim.reheat(0.05)
    this.invalidate()
  }

  positions(): Map<string, Point> {
    return this.sim.positions()
  }

  resting(): boolean {
    return !this.sim.running()
  }

  // ---- frames ----

  private invalidate(): void {
    this.dirty = true
    this.requestFrame()
  }

  private requestFrame(): void {
    if (this.frameRequest === 0) this.frameRequest = requestAnimationFrame(this.frame)
  }

  private readonly frame = (): void => {
    this.frameRequest = 0
    const start = performance.now()
    let changed = this.dirty
    this.dirty = false
    const running = this.sim.running()
    if (running) {
      this.sim.tick()
      this.times.tick.push(performance.now() - start)
      changed = true
    }
    if (this.fitting && this.width > 0) changed = this.easeToFit() || changed
    changed = this.easeFocus() || changed
    if (changed) {
      this.drawNow()
      if (this.firstDrawAt === 0 && this.sim.n > 0) this.firstDrawAt = performance.now()
      this.times.frame.push(performance.now() - start)
      if (this.times.frame.length > SAMPLE_LIMIT) this.times.frame.splice(0, SAMPLE_LIMIT / 2)
      if (this.times.tick.length > SAMPLE_LIMIT) this.times.tick.splice(0, SAMPLE_LIMIT / 2)
    }
    const nowRunning = this.sim.running()
    if (this.wasRunning && !nowRunning && this.press === null) {
      if (this.restedAt === 0) this.restedAt = performance.now()
      this.options.onRest(this.sim.positions())
    }
    this.wasRunning = nowRunning
    if (nowRunning || this.fitting || this.focus !== (this.hover >= 0 ? 1 : 0)) this.requestFrame()
  }

  private drawNow(): void {
    drawScene(this.ctx, {
      x: this.sim.x,
      y: this.sim.y,
      vertices: this.vertices,
      source: this.sim.source,
      target: this.sim.target,
      dotted: this.dotted,
      radius: this.radius,
      labels: this.labels,
      camera: this.camera,
      width: this.width,
      height: this.height,
      dpr: this.dpr,
      hover: this.hover,
      near: this.near,
      centre: this.centre,
      focus: this.focus,
      display: this.display,
      palette: this.palette,
      compact: this.options.compact,
    })
  }

  /** Returns whether the camera moved. */
  private easeToFit(): boolean {
    const target = this.fitTarget()
    if (!target) return false
    const before = this.camera
    this.camera = easeCamera(this.camera, target)
    if (!this.sim.running() && Math.abs(this.camera.zoom - target.zoom) < 0.002) this.fitting = false
    return before.x !== this.camera.x || before.y !== this.camera.y || before.zoom !== this.camera.zoom
  }

  private fitNow(): void {
    const target = this.fitTarget()
    if (target) this.camera = target
  }

  private fitTarget(): Camera | null {
    const bounds = pointBounds(this.sim.x, this.sim.y, this.sim.n)
    return bounds && this.width > 0 ? fitCamera(bounds, this.width, this.height, this.limits) : null
  }

  /** The focus eases a quarter of the remaining way per frame toward 1 while a node is hovered. */
  private easeFocus(): boolean {
    const goal = this.hover >= 0 ? 1 : 0
    if (this.focus === goal) return false
    this.focus += (goal - this.focus) * 0.25
    if (Math.abs(goal - this.focus) < 0.01) this.focus = goal
    return true
  }

  private resize(): void {
    const box = (this.canvas.parentElement ?? this.canvas).getBoundingClientRect()
    const dpr = window.devicePixelRatio || 1
    const width = Math.max(0, Math.floor(box.width))
    const height = Math.max(0, Math.floor(box.height))
    if (width === this.width && height === this.height && dpr === this.dpr) return
    if (dpr !== this.dpr) this.watchRatio(dpr)
    const firstSize = this.width === 0
    this.width = width
    this.height = height
    this.dpr = dpr
    this.canvas.width = Math.round(width * dpr)
    this.canvas.height = Math.round(height * dpr)
    this.canvas.style.width = `${width}px`
    this.canvas.style.height = `${height}px`
    // A layout restored before the canvas had a size is fitted as soon as it has one.
    if (firstSize && this.hasGraph && !this.sim.running()) this.fitNow()
    this.invalidate()
  }

  /** A change of the pixel ratio alone resizes nothing, so the canvas watches for it itself. */
  private watchRatio(dpr: number): void {
    this.stopRatioWatch()
    const query = window.matchMedia?.(`(resolution: ${dpr}dppx)`)
    if (!query) return
    const onChange = () => this.resize()
    query.addEventListener('change', onChange)
    this.stopRatioWatch = () => query.removeEventListener('change', onChange)
  }

  private takeView(): void {
    this.fitting = false
    this.userView = true
  }

  private updateRadii(): void {
    this.radius = Float64Array.from(this.vertices, (v) => nodeRadius(v, this.display.nodeSize))
  }

  // ---- pointer ----

  private pointer(event: MouseEvent): [number, number] {
    const box = this.canvas.getBoundingClientRect()
    // The page zoom scales the canvas box; pointer offsets are in its own pixels.
    const sx = box.width > 0 ? this.width / box.width : 1
    const sy = box.height > 0 ? this.height / box.height : 1
    return [(event.clientX - box.left) * sx, (event.clientY - box.top) * sy]
  }

  /** The nearest node within its radius and a few pixels of the point, or −1. */
  private pick(px: number, py: number): number {
    const [wx, wy] = toWorld(this.camera, this.width, this.height, px, py)
    const slop = PICK_SLOP / this.camera.zoom
    let best = -1
    let bestDistance = Infinity
    const { x, y } = this.sim
    for (let i = 0; i < this.sim.n; i++) {
      const d = Math.hypot(x[i] - wx, y[i] - wy)
      if (d <= this.radius[i] + slop && d < bestDistance) {
        best = i
        bestDistance = d
      }
    }
    return best
  }

  private setHover(index: number): void {
    if (index === this.hover) return
    this.hover = index
    if (index >= 0) {
      this.near.fill(0)
      this.near[index] = 1
      const { source, target } = this.sim
      for (let k = 0; k < source.length; k++) {
        if (source[k] === index) this.near[target[k]] = 1
        else if (target[k] === index) this.near[source[k]] = 1
      }
    }
    this.canvas.style.cursor = index >= 0 ? 'pointer' : 'grab'
    this.invalidate()
  }

  private readonly onPointerDown = (event: PointerEvent): void => {
    if (event.button !== 0) return
    const [px, py] = this.pointer(event)
    const index = this.pick(px, py)
    this.canvas.setPointerCapture?.(event.pointerId)
    if (index >= 0) {
      this.sim.pin(index, this.sim.x[index], this.sim.y[index])
      this.press = { kind: 'node', index, x: px, y: py, moved: false }
      this.setHover(index)
    } else {
      this.press = { kind: 'pan', x: px, y: py, camera: this.camera, moved: false }
      this.canvas.style.cursor = 'grabbing'
    }
  }

  private readonly onPointerMove = (event: PointerEvent): void => {
    const [px, py] = this.pointer(event)
    const press = this.press
    if (!press) {
      this.setHover(this.pick(px, py))
      return
    }
    if (!press.moved && Math.hypot(px - press.x, py - press.y) <= DRAG_THRESHOLD) return
    if (press.kind === 'node') {
      if (!press.moved) {
        this.sim.alphaTarget = 0.3
        this.sim.reheat(0.3)
        this.fitting = false
      }
      press.moved = true
      const [wx, wy] = toWorld(this.camera, this.width, this.height, px, py)
      this.sim.pin(press.index, wx, wy)
      this.sim.x[press.index] = wx
      this.sim.y[press.index] = wy
    } else {
      press.moved = true
      this.takeView()
      const zoom = press.camera.zoom
      this.camera = { zoom, x: press.camera.x - (px - press.x) / zoom, y: press.camera.y - (py - press.y) / zoom }
    }
    this.invalidate()
  }

  private readonly onPointerUp = (event: PointerEvent): void => {
    const press = this.press
    if (!press) return
    this.press = null
    this.canvas.releasePointerCapture?.(event.pointerId)
    if (press.kind === 'pan') {
      this.canvas.style.cursor = 'grab'
      return
    }
    this.sim.unpin(press.index)
    if (press.moved) {
      this.sim.alphaTarget = 0
      this.invalidate()
      return
    }
    const vertex = this.vertices[press.index]
    if (event.type === 'pointerup' && vertex && vertex.kind !== 'missing') this.options.onNodeClick(vertex)
  }

  private readonly onPointerLeave = (): void => {
    if (!this.press) this.setHover(-1)
  }

  private readonly onDoubleClick = (event: MouseEvent): void => {
    const [px, py] = this.pointer(event)
    if (this.pick(px, py) >= 0) return
    this.refit()
  }

  private readonly onWheel = (event: WheelEvent): void => {
    // The graph zooms itself; neither the page zoom nor the browser sees the wheel.
    event.preventDefault()
    event.stopPropagation()
    const [px, py] = this.pointer(event)
    const factor = wheelFactor(event.deltaY, event.deltaMode, event.ctrlKey || event.metaKey)
    this.camera = zoomAbout(this.camera, this.width, this.height, px, py, factor)
    this.takeView()
    this.invalidate()
  }

  /** With the canvas focused: arrows pan, + and − zoom, 0 fits. */
  private readonly onKey = (event: KeyboardEvent): void => {
    if (event.ctrlKey || event.metaKey || event.altKey) return
    const step = 60 / this.camera.zoom
    const moves: Record<string, [number, number]> = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] }
    const move = moves[event.key]
    if (move) {
      this.camera = { ...this.camera, x: this.camera.x + move[0], y: this.camera.y + move[1] }
      this.takeView()
    } else if (event.key === '+' || event.key === '=' || event.key === '-') {
      const factor = event.key === '-' ? 1 / 1.25 : 1.25
      this.camera = zoomAbout(this.camera, this.width, this.height, this.width / 2, this.height / 2, factor)
      this.takeView()
    } else if (event.key === '0') this.refit()
    else return
    event.preventDefault()
    this.invalidate()
  }

  // ---- inspection ----

  private snapshot(): GraphSnapshot {
    const { x, y } = this.sim
    const cam = this.camera
    return {
      firstDrawAt: this.firstDrawAt,
      restedAt: this.restedAt,
      resting: !this.sim.running(),
      fitting: this.fitting,
      alpha: this.sim.alpha,
      camera: { ...cam },
      nodes: this.vertices.map((v, i) => ({
        id: v.id,
        label: v.label,
        kind: v.kind,
        x: x[i],
        y: y[i],
        sx: (x[i] - cam.x) * cam.zoom + this.width / 2,
        sy: (y[i] - cam.y) * cam.zoom + this.height / 2,
        r: this.radius[i] * cam.zoom,
        fill: i === this.centre ? this.palette.accent : (v.group ?? this.palette.kinds[v.kind]),
        hollow: v.kind === 'missing',
      })),
    }
  }

  private frameTimes(reset: boolean): FrameTimes {
    const copy = { tick: [...this.times.tick], frame: [...this.times.frame] }
    if (reset) {
      this.times.tick.length = 0
      this.times.frame.length = 0
    }
    return copy
  }
}
