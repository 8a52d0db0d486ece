// Automatic arrangement of shapes: an even grid, or layered trees that follow the connectors.

import { shapeHeight, type Diagram, type DiagramShape } from './model'

export type LayoutKind = 'grid' | 'tree-down' | 'tree-right'

export const LAYOUTS: readonly { kind: LayoutKind; label: string; hint: string }[] = [
  { kind: 'grid', label: 'Grid', hint: 'Even rows and columns' },
  { kind: 'tree-down', label: 'Tree — top to bottom', hint: 'Follows the connectors, parents above children' },
  { kind: 'tree-right', label: 'Tree — left to right', hint: 'Follows the connectors, parents on the left' },
]

export const NEIGHBOUR_GAP = 40
export const LAYER_GAP = 70
export const GRID_STEP = 10

export function snap(value: number, grid: boolean): number {
  return grid ? Math.round(value / GRID_STEP) * GRID_STEP : value
}

interface Item {
  id: string
  x: number
  y: number
  w: number
  h: number
}

/**
 * Arranges the given shapes (two or more), starting at their top-left. Connectors among them
 * lose their ports and bends, since the old ones rarely suit the new places.
 */
export function arrange(diagram: Diagram, ids: readonly string[], kind: LayoutKind): Diagram {
  const chosen = new Set(ids)
  const shapes = diagram.nodes.filter((s) => chosen.has(s.id))
  if (shapes.length < 2) return diagram
  const items: Item[] = shapes.map((s) => ({ id: s.id, x: s.x, y: s.y, w: s.w, h: shapeHeight(s) }))
  const links = diagram.edges.filter((e) => chosen.has(e.from) && chosen.has(e.to) && e.from !== e.to)
  const placed = kind === 'grid' ? gridPlaces(items) : treePlaces(items, links, kind === 'tree-right')
  const moved = (s: DiagramShape): DiagramShape => {
    const p = placed.get(s.id)
    return p ? { ...s, x: snap(p.x, diagram.grid), y: snap(p.y, diagram.grid) } : s
  }
  return {
    ...diagram,
    nodes: diagram.nodes.map(moved),
    edges: diagram.edges.map((e) => {
      if (!chosen.has(e.from) || !chosen.has(e.to)) return e
      const { fromPort: _f, toPort: _t, bend: _b, ...rest } = e
      return rest
    }),
  }
}

type Places = Map<string, { x: number; y: number }>

function topLeft(items: readonly Item[]): { x: number; y: number } {
  return { x: Math.min(...items.map((i) => i.x)), y: Math.min(...items.map((i) => i.y)) }
}

/** Sorted by y then x into ⌈√n⌉ columns; each shape centred in its cell. */
function gridPlaces(items: readonly Item[]): Places {
  const sorted = [...items].sort((a, b) => a.y - b.y || a.x - b.x)
  const columns = Math.ceil(Math.sqrt(sorted.length))
  const rows = Math.ceil(sorted.length / columns)
  const colWidth = Array.from({ length: columns }, () => 0)
  const rowHeight = Array.from({ length: rows }, () => 0)
  sorted.forEach((item, i) => {
    colWidth[i % columns] = Math.max(colWidth[i % columns], item.w)
    rowHeight[Math.floor(i / columns)] = Math.max(rowHeight[Math.floor(i / columns)], item.h)
  })
  const origin = topLeft(items)
  const offsets = (sizes: number[]) => sizes.map((_, i) => sizes.slice(0, i).reduce((sum, s) => sum + s + NEIGHBOUR_GAP, 0))
  const colX = offsets(colWidth)
  const rowY = offsets(rowHeight)
  const places: Places = new Map()
  sorted.forEach((item, i) => {
    const c = i % columns
    const r = Math.floor(i / columns)
    places.set(item.id, {
      x: origin.x + colX[c] + (colWidth[c] - item.w) / 2,
      y: origin.y + rowY[r] + (rowHeight[r] - item.h) / 2,
    })
  })
  return places
}

/**
 * Each shape's layer is the longest chain of connectors leading to it, relaxed at most n times
 * and never reaching n, so a cycle still ends. Layers are ordered by their parents' average
 * place and centred on the widest layer.
 */
export function treeLayers(items: readonly { id: string }[], links: readonly { from: string; to: string }[]): Map<string, number> {
  const n = items.length
  const layer = new Map(items.map((i) => [i.id, 0]))
  for (let round = 0; round < n; round++) {
    let changed = false
    for (const { from, to } of links) {
      const next = (layer.get(from) ?? 0) + 1
      if (next < n && next > (layer.get(to) ?? 0)) {
        layer.set(to, next)
        changed = true
      }
    }
    if (!changed) break
  }
  return layer
}

function treePlaces(items: readonly Item[], links: readonly { from: string; to: string }[], leftToRight: boolean): Places {
  const layerOf = treeLayers(items, links)
  const count = Math.max(...layerOf.values()) + 1
  const layers: Item[][] = Array.from({ length: count }, () => [])
  for (const item of items) layers[layerOf.get(item.id) ?? 0].push(item)
  const along = (i: Item) => (leftToRight ? i.y : i.x)
  const size = (i: Item) => (leftToRight ? i.h : i.w)
  const depth = (i: Item) => (leftToRight ? i.w : i.h)

  // Order: the first layer by position, every later one by its parents' average rank.
  const rank = new Map<string, number>()
  layers.forEach((layer, index) => {
    const key = (item: Item): number => {
      if (index === 0) return along(item)
      const parents = links.filter((l) => l.to === item.id && (layerOf.get(l.from) ?? 0) < index).map((l) => rank.get(l.from))
      const known = parents.filter((r): r is number => r !== undefined)
      return known.length ? known.reduce((a, b) => a + b, 0) / known.length : along(item) / 1000
    }
    const keys = new Map(layer.map((item) => [item.id, key(item)]))
    layer.sort((a, b) => (keys.get(a.id) ?? 0) - (keys.get(b.id) ?? 0) || along(a) - along(b))
    layer.forEach((item, i) => rank.set(item.id, i))
  })

  const span = (layer: Item[]) => layer.reduce((sum, i) => sum + size(i), 0) + NEIGHBOUR_GAP * Math.max(0, layer.length - 1)
  const widest = Math.max(...layers.map(span))
  const origin = topLeft(items)
  const places: Places = new Map()
  let depthAt = leftToRight ? origin.x : origin.y
  for (const layer of layers) {
    if (layer.length === 0) continue
    const thickness = Math.max(...layer.map(depth))
    let at = (leftToRight ? origin.y : origin.x) + (widest - span(layer)) / 2
    for (const item of layer) {
      const across = depthAt + (thickness - depth(item)) / 2
      places.set(item.id, leftToRight ? { x: across, y: at } : { x: at, y: across })
      at += size(item) + NEIGHBOUR_GAP
    }
    depthAt += thickness + LAYER_GAP
  }
  return places
}
