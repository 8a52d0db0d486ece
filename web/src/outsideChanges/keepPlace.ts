// A page reloaded in place keeps the caret where it was, as near as the new text allows, the
// focus where it was and the scroll position, so that a change made elsewhere does not move
// the reader.

import type { Editor } from '@tiptap/core'
import type { Node as PMNode } from '@tiptap/pm/model'
import { TextSelection } from '@tiptap/pm/state'

export interface PlaceKept {
  scrollTop: number
  focused: boolean
  /** The document the caret was in. */
  before: PMNode
}

/**
 * Where a caret at `cursor` in `before` stands in `after`: text changed behind the caret does
 * not move it, text changed ahead of it moves it by the change in length, and a caret inside
 * the changed stretch goes to that stretch's end.
 */
export function mapCaret(before: PMNode, after: PMNode, cursor: number): number {
  const start = before.content.findDiffStart(after.content)
  if (start === null || cursor <= start) return Math.min(cursor, after.content.size)
  const end = before.content.findDiffEnd(after.content)
  if (!end) return Math.min(cursor, after.content.size)
  // The ends can lie before the start when the change repeats nearby text: both move by the overlap.
  let endBefore = end.a
  let endAfter = end.b
  if (endBefore < start) {
    endAfter += start - endBefore
    endBefore = start
  }
  if (endAfter < start) {
    endBefore += start - endAfter
    endAfter = start
  }
  if (cursor >= endBefore) return cursor + (endAfter - endBefore)
  return endAfter
}

export function keepPlace(editor: Editor, scroller: HTMLElement | null, cursor: number, place: PlaceKept): void {
  const { doc } = editor.state
  const mapped = mapCaret(place.before, doc, cursor)
  const selection = TextSelection.near(doc.resolve(Math.max(0, Math.min(mapped, doc.content.size))))
  editor.view.dispatch(editor.state.tr.setSelection(selection).setMeta('addToHistory', false))
  if (place.focused) editor.view.focus()
  if (scroller) scroller.scrollTop = place.scrollTop
}
