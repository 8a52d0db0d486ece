// A page reloaded in place keeps the caret where it was (as near as the new text allows), the
// focus where it was and the scroll position, so that a change made elsewhere does not move
// the reader.

import type { Editor } from '@tiptap/core'
import { TextSelection } from '@tiptap/pm/state'

export interface PlaceKept {
  scrollTop: number
  focused: boolean
}

export function keepPlace(editor: Editor, scroller: HTMLElement | null, cursor: number, place: PlaceKept): void {
  const { doc } = editor.state
  const selection = TextSelection.near(doc.resolve(Math.max(0, Math.min(cursor, doc.content.size))))
  editor.view.dispatch(editor.state.tr.setSelection(selection).setMeta('addToHistory', false))
  if (place.focused) editor.view.focus()
  if (scroller) scroller.scrollTop = place.scrollTop
}
