// The code toggles act on the text a person meant. A selection dragged to the start of the next
// line (or begun at the end of the previous one) reaches into a block only by its edge; the
// toggles first bring such ends back to the nearest text position, so the neighbouring line is
// not turned into code too.

import type { Editor } from '@tiptap/core'
import type { Node as PMNode } from '@tiptap/pm/model'
import { Selection } from '@tiptap/pm/state'

/** The range [from, to] with an end that only touches a block's edge moved onto the text it belongs to. */
export function textRangeOf(doc: PMNode, from: number, to: number): [number, number] {
  if (from >= to) return [from, to]
  let start = from
  let end = to
  const $to = doc.resolve(to)
  if ($to.parent.isTextblock && $to.parentOffset === 0 && $to.depth > 0) {
    const before = Selection.findFrom(doc.resolve($to.before()), -1, true)
    if (before && before.to > start) end = before.to
  }
  const $from = doc.resolve(from)
  if ($from.parent.isTextblock && $from.parentOffset === $from.parent.content.size && $from.depth > 0) {
    const after = Selection.findFrom(doc.resolve($from.after()), 1, true)
    if (after && after.from < end) start = after.from
  }
  return [start, end]
}

function narrowed(editor: Editor) {
  const { from, to, empty } = editor.state.selection
  const chain = editor.chain().focus()
  if (empty) return chain
  const [start, end] = textRangeOf(editor.state.doc, from, to)
  return start === from && end === to ? chain : chain.setTextSelection({ from: start, to: end })
}

export function toggleInlineCode(editor: Editor): void {
  narrowed(editor).toggleCode().run()
}

export function toggleCodeBlock(editor: Editor): void {
  narrowed(editor).toggleCodeBlock().run()
}
