// Putting the caret back where the page was left, 120 px below the top of the scroll area.

import type { Editor } from '@tiptap/core'
import { Selection, TextSelection } from '@tiptap/pm/state'

const CARET_OFFSET_PX = 120

/**
 * Puts the caret at `cursor` (a page never left elsewhere keeps it at the start) and, when
 * `focus` is set, gives the editor the focus, so that keys typed straight after opening the
 * page go into it. The editor must already be editable then.
 */
export function restoreCaret(editor: Editor, scroller: HTMLElement | null, cursor: number, focus: boolean): void {
  const { doc } = editor.state
  const selection = cursor > 0 ? TextSelection.near(doc.resolve(Math.min(cursor, doc.content.size))) : Selection.atStart(doc)
  editor.view.dispatch(editor.state.tr.setSelection(selection).setMeta('addToHistory', false))
  if (focus) editor.view.focus()
  if (cursor <= 0 || !scroller) return
  requestAnimationFrame(() => {
    if (editor.isDestroyed) return
    const coords = editor.view.coordsAtPos(editor.state.selection.from)
    const top = scroller.getBoundingClientRect().top
    scroller.scrollTop += coords.top - top - CARET_OFFSET_PX
  })
}
