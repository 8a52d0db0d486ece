// The stretches of a new document that a set of transactions changed, widened to whole
// top-level blocks, so that plugins look again only at what may have changed.

import type { Transaction } from '@tiptap/pm/state'

export function touchedTopRanges(trs: readonly Transaction[]): [number, number][] {
  const ranges: [number, number][] = []
  trs.forEach((tr, t) => {
    tr.mapping.maps.forEach((map, i) => {
      map.forEach((_oldStart, _oldEnd, newStart, newEnd) => {
        let from = newStart
        let to = newEnd
        const rest = tr.mapping.slice(i + 1)
        from = rest.map(from, -1)
        to = rest.map(to, 1)
        // Later transactions move the range again.
        for (const later of trs.slice(t + 1)) {
          from = later.mapping.map(from, -1)
          to = later.mapping.map(to, 1)
        }
        ranges.push([from, to])
      })
    })
  })
  const doc = trs[trs.length - 1]?.doc
  if (!doc) return []
  return ranges.map(([from, to]) => {
    const size = doc.content.size
    const start = Math.max(0, Math.min(from, size))
    const end = Math.max(start, Math.min(to, size))
    const $start = doc.resolve(start)
    const $end = doc.resolve(end)
    return [$start.depth ? $start.before(1) : start, $end.depth ? $end.after(1) : end]
  })
}
