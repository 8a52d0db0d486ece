import { describe, expect, it } from 'vitest'
import { buildGlobalGraph } from './build'
import { defaultSettings } from './settings'
import { TIMELINE_TICK_MS, timelineGraph, timelineOrder, timelineShown } from './timeline'
import type { GraphNote } from './types'

const note = (id: string, createdAt: string, fields: Partial<GraphNote> = {}): GraphNote => ({
  id,
  title: id,
  kind: 'note',
  folder: '',
  subject: '',
  tags: [],
  createdAt,
  updatedAt: '2025-06-01T00:00:00Z',
  links: [],
  attachments: [],
  ...fields,
})

/** How long until every note shows, in milliseconds. */
function runTime(notes: number): number {
  let ticks = 0
  while (timelineShown(notes, ticks) < notes) ticks++
  return ticks * TIMELINE_TICK_MS
}

describe('timeline', () => {
  it('lasts 3 s over 10 notes and 15 s over 200', () => {
    expect(runTime(10)).toBe(3000)
    expect(runTime(200)).toBe(15000)
    expect(runTime(50)).toBe(9000)
    expect(timelineShown(10, 1000)).toBe(10)
  })

  it('orders by creation (update time when unknown), then label, and shows the tags of shown notes', () => {
    const notes = [
      note('c', '2024-03-01T00:00:00Z', { tags: ['t'], links: ['a'] }),
      note('a', '2024-01-01T00:00:00Z'),
      note('b', '', { updatedAt: '2024-02-01T00:00:00Z' }),
      note('a2', '2024-01-01T00:00:00Z', { tags: ['t'] }),
    ]
    const graph = buildGlobalGraph(notes, { ...defaultSettings('global'), showTags: true })
    const order = timelineOrder(graph)
    expect(order.map((v) => v.id)).toEqual(['a', 'a2', 'b', 'c'])
    const two = timelineGraph(graph, order, 2)
    expect(two.vertices.map((v) => v.id).sort()).toEqual(['a', 'a2', 'tag:t'])
    expect(two.edges.map((e) => `${e.source}>${e.target}`)).toEqual(['a2>tag:t'])
    const all = timelineGraph(graph, order, 4)
    expect(all.edges).toHaveLength(3)
    expect(all.vertices.find((v) => v.id === 'tag:t')?.degree).toBe(2)
  })
})
