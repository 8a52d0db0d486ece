// Putting the caret back where the page was left, 120 px below the top of the scroll area.

import type { Editor } from '@tiptap/core'
import { NodeSelection, Selection, TextSelection } from '@tiptap/pm/state'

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

/**
 * With a whole node selected (a picture, diagram, chart, shape…), moves the caret just after
 * it — into a paragraph below a block, added when none is there — so that whatever is
 * inserted next goes after the node instead of replacing it. Answers the editor's chain,
 * focused, to run the insert with.
 */
export function chainAfterSelection(editor: Editor) {
  const { state } = editor
  const { selection } = state
  if (selection instanceof NodeSelection) {
    const tr = state.tr
    const after = selection.to
    if (selection.node.isInline) {
      tr.setSelection(TextSelection.create(tr.doc, after))
    } else {
      const $after = state.doc.resolve(after)
      const paragraph = state.schema.nodes.paragraph
      const next = $after.nodeAfter
      const emptyParagraphNext = next?.type === paragraph && next.content.size === 0
      if (emptyParagraphNext || $after.parent.canReplaceWith($after.index(), $after.index(), paragraph)) {
        if (!emptyParagraphNext) tr.insert(after, paragraph.create())
        tr.setSelection(TextSelection.create(tr.doc, after + 1))
      }
    }
    if (tr.selectionSet) editor.view.dispatch(tr)
  }
  return editor.chain().focus()
}
