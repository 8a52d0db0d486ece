// The timeline: pages appear one by one in the order they were created. The whole run lasts
// 180 ms per note, kept between 3 and 15 seconds, and advances every 50 ms.

import type { Graph, Vertex } from './types'

export const TIMELINE_TICK_MS = 50
const MS_PER_NOTE = 180
const MIN_MS = 3000
const MAX_MS = 15000

/** How long the timeline over `notes` notes lasts, in milliseconds. */
export function timelineDuration(notes: number): number {
  return Math.min(MAX_MS, Math.max(MIN_MS, notes * MS_PER_NOTE))
}

/** How far the count moves on each tick. */
export function timelineStep(notes: number): number {
  return notes === 0 ? 1 : (notes * TIMELINE_TICK_MS) / timelineDuration(notes)
}

/** How many notes are shown after `ticks` ticks (the integer part of the count). */
export function timelineShown(notes: number, ticks: number): number {
  // The small allowance keeps a count of exactly k from reading as k − 1 after rounding.
  return Math.min(notes, Math.floor(ticks * timelineStep(notes) + 1e-9))
}

const createdOf = (v: Vertex) => v.note?.createdAt || v.note?.updatedAt || ''

/** The nodes with notes, by creation time (update time when unknown), then by label. */
export function timelineOrder(graph: Graph): Vertex[] {
  return graph.vertices
    .filter((v) => v.note !== null)
    .sort((a, b) => {
      const ca = createdOf(a)
      const cb = createdOf(b)
      if (ca !== cb) return ca < cb ? -1 : 1
      return a.label < b.label ? -1 : a.label > b.label ? 1 : 0
    })
}

/**
 * The graph with only the first `shown` notes of the order, every node without a note that is
 * linked to one of them, and the links among all these.
 */
export function timelineGraph(graph: Graph, order: readonly Vertex[], shown: number): Graph {
  const visible = new Set(order.slice(0, shown).map((v) => v.id))
  const noteless = new Set(graph.vertices.filter((v) => v.note === null).map((v) => v.id))
  for (const e of graph.edges) {
    if (visible.has(e.source) && noteless.has(e.target)) visible.add(e.target)
    if (visible.has(e.target) && noteless.has(e.source)) visible.add(e.source)
  }
  const edges = graph.edges.filter((e) => visible.has(e.source) && visible.has(e.target))
  const degree = new Map<string, number>()
  for (const e of edges) {
    degree.set(e.source, (degree.get(e.source) ?? 0) + 1)
    degree.set(e.target, (degree.get(e.target) ?? 0) + 1)
  }
  return {
    vertices: graph.vertices.filter((v) => visible.has(v.id)).map((v) => ({ ...v, degree: degree.get(v.id) ?? 0 })),
    edges,
  }
}
