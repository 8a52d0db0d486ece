// The stretches of a new document that a set of transactions changed, widened to whole
// top-level blocks, so that plugins look again only at what may have changed.

import type { Node as PMNode } from '@tiptap/pm/model'
import type { Transaction } from '@tiptap/pm/state'
import { Decoration, DecorationSet } from '@tiptap/pm/view'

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

/** Decorates one top-level block (at `pos`, the position before it), adding to `out`. */
export type BlockDecorator = (node: PMNode, pos: number, out: Decoration[]) => void

/** Decorations of a whole document, block by block. */
export function decorateAll(doc: PMNode, decorate: BlockDecorator): DecorationSet {
  const decorations: Decoration[] = []
  doc.forEach((child, offset) => decorate(child, offset, decorations))
  return DecorationSet.create(doc, decorations)
}

/** Maps a decoration set through a transaction and decorates again only the top-level blocks it touched. */
export function redecorate(tr: Transaction, old: DecorationSet, decorate: BlockDecorator): DecorationSet {
  let set = old.map(tr.mapping, tr.doc)
  for (const [blockFrom, blockTo] of touchedTopRanges([tr])) {
    set = set.remove(set.find(blockFrom, blockTo))
    const added: Decoration[] = []
    tr.doc.nodesBetween(blockFrom, blockTo, (node, pos, parent) => {
      if (parent === tr.doc) decorate(node, pos, added)
      return false
    })
    set = set.add(tr.doc, added)
  }
  return set
}
