// Opening a page found by its text: the first match in the page is selected and brought into
// the middle of the scroll area.

import type { Editor } from '@tiptap/core'
import type { Node as PMNode } from '@tiptap/pm/model'
import { TextSelection } from '@tiptap/pm/state'
import type { PageReveal } from '../shell/routes'
import { findFirstMatch, searchTerms, type TextBlock } from './firstMatch'

/** Every text block of the document with its text; each inline leaf (a picture, a line break) stands for one character. */
export function textBlocks(doc: PMNode): TextBlock[] {
  const blocks: TextBlock[] = []
  doc.descendants((node, pos) => {
    if (!node.isTextblock) return true
    blocks.push({ text: node.textBetween(0, node.content.size, undefined, '\uFFFC'), start: pos + 1 })
    return false
  })
  return blocks
}

/** Selects the first match; false when the page holds none (the words were in its title). */
export function revealFirstMatch(editor: Editor, scroller: HTMLElement | null, reveal: PageReveal, focus: boolean): boolean {
  const { doc } = editor.state
  const range = findFirstMatch(textBlocks(doc), searchTerms(reveal.query, reveal.words))
  if (!range) return false
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(doc, range.from, range.to)).setMeta('addToHistory', false))
  if (focus) editor.view.focus()
  requestAnimationFrame(() => {
    if (editor.isDestroyed || !scroller) return
    const coords = editor.view.coordsAtPos(range.from)
    const box = scroller.getBoundingClientRect()
    scroller.scrollTop += coords.top - box.top - scroller.clientHeight / 2
  })
  return true
}
