// The caret after a table, diagram, chart, media, code block, picture or rule: the keys that
// reach it and leave it, typing and pasting there, a click right of such a block, and the
// blinking bar drawn right of the block's widest visible part.

import { Extension } from '@tiptap/core'
import { GapCursor } from '@tiptap/pm/gapcursor'
import { Plugin, PluginKey, type EditorState, type Transaction } from '@tiptap/pm/state'
import { Decoration, DecorationSet, type EditorView } from '@tiptap/pm/view'
import {
  blockEndFrom,
  BlockEndSelection,
  endsWithCaret,
  insertParagraph,
  isBlockEnd,
  leaveBackward,
  leaveForward,
  pasteAfter,
  selectBlock,
  type Direction,
} from './blockEnd'
import { pageZoom } from '../services'
import './blockEnd.css'

export const blockEndKey = new PluginKey('blockEnd')

const ARROWS: Record<string, Direction> = { ArrowLeft: 'left', ArrowRight: 'right', ArrowUp: 'up', ArrowDown: 'down' }

/** The parts of a block that a person sees as the block; its wrappers span the page's width. */
const VISIBLE_PARTS = 'img, table, video, audio, hr, pre, canvas, svg, iframe, .body-block-box, [data-block-extent]'

/** How far right of a block's content a click must land to put the caret after it. */
const CLICK_MARGIN_PX = 4

interface Extent {
  left: number
  right: number
  top: number
  bottom: number
}

/** The box around a block's visible parts, cut where a scrolling wrapper hides them. */
export function visibleExtent(dom: HTMLElement): Extent {
  const parts = [...(dom.matches(VISIBLE_PARTS) ? [dom] : []), ...Array.from(dom.querySelectorAll<HTMLElement>(VISIBLE_PARTS))]
  let extent: Extent | null = null
  for (const part of parts) {
    const rect = part.getBoundingClientRect()
    if (rect.width === 0 && rect.height === 0) continue
    let right = rect.right
    for (let el = part.parentElement; el && dom.contains(el); el = el.parentElement) {
      if (getComputedStyle(el).overflowX !== 'visible') right = Math.min(right, el.getBoundingClientRect().right)
    }
    extent = extent
      ? { left: Math.min(extent.left, rect.left), right: Math.max(extent.right, right), top: Math.min(extent.top, rect.top), bottom: Math.max(extent.bottom, rect.bottom) }
      : { left: rect.left, right, top: rect.top, bottom: rect.bottom }
  }
  if (extent) return extent
  const rect = dom.getBoundingClientRect()
  return { left: rect.left, right: rect.right, top: rect.top, bottom: rect.bottom }
}

function caretWidget(): HTMLElement {
  const anchor = document.createElement('div')
  anchor.className = 'block-end-caret'
  anchor.contentEditable = 'false'
  anchor.setAttribute('aria-hidden', 'true')
  const bar = document.createElement('span')
  bar.className = 'block-end-caret-bar'
  anchor.appendChild(bar)
  return anchor
}

/** Puts the bar right of the block's visible parts: level with their bottom, or centred on a thin rule. */
function placeCaret(view: EditorView, selection: BlockEndSelection): HTMLElement | null {
  const anchor = view.dom.querySelector<HTMLElement>(':scope > .block-end-caret')
  const block = view.nodeDOM(selection.blockPos)
  if (!anchor || !(block instanceof HTMLElement)) return null
  const bar = anchor.firstElementChild as HTMLElement
  const zoom = pageZoom()
  const extent = visibleExtent(block)
  const origin = anchor.getBoundingClientRect()
  const height = bar.offsetHeight * zoom
  const bottom = extent.bottom - extent.top >= height ? extent.bottom : (extent.top + extent.bottom + height) / 2
  bar.style.left = `${(extent.right - origin.left) / zoom + 2}px`
  bar.style.bottom = `${(origin.top - bottom) / zoom}px`
  return block
}

function dispatched(view: EditorView, tr: Transaction | null): boolean {
  if (!tr) return false
  view.dispatch(tr)
  return true
}

function handleKey(view: EditorView, event: KeyboardEvent): boolean {
  if (event.ctrlKey || event.metaKey || event.altKey || view.composing) return false
  const { state } = view
  const dir = event.shiftKey ? undefined : ARROWS[event.key]
  if (!(state.selection instanceof BlockEndSelection)) {
    if (dir !== 'right' && dir !== 'down') return false
    const target = blockEndFrom(state, dir, () => view.endOfTextblock('down'))
    return dispatched(view, target && state.tr.setSelection(target).scrollIntoView())
  }
  if (dir === 'left' || dir === 'up') return dispatched(view, leaveBackward(state))
  if (dir === 'right' || dir === 'down') return dispatched(view, leaveForward(state, true))
  if (event.shiftKey && event.key !== 'Enter') return false
  switch (event.key) {
    case 'Delete':
      return dispatched(view, leaveForward(state, false))
    case 'Backspace':
      return dispatched(view, selectBlock(state))
    case 'Enter':
      return dispatched(view, insertParagraph(state, ''))
    default:
      return false
  }
}

/** Text that arrives without a key press (dictation, an input method, a test's inserted text). */
function handleBeforeInput(view: EditorView, event: InputEvent): boolean {
  if (!(view.state.selection instanceof BlockEndSelection)) return false
  if (event.inputType === 'insertCompositionText') {
    // The composition goes on in the new paragraph, which the browser now holds the caret in.
    dispatched(view, insertParagraph(view.state, ''))
    return false
  }
  if (event.inputType === 'insertText' && event.data) {
    event.preventDefault()
    return dispatched(view, insertParagraph(view.state, event.data))
  }
  return false
}

/** A click right of a block's content, level with the block, puts the caret after it. */
function handleMouseDown(view: EditorView, event: MouseEvent): boolean {
  if (event.button !== 0 || event.shiftKey || event.ctrlKey || event.metaKey || event.altKey || !view.editable) return false
  const target = event.target as HTMLElement | null
  if (!target || !view.dom.contains(target) || target === view.dom) return false
  if (target.closest('button, input, textarea, select, a, video, audio, [contenteditable="true"]:not(.ProseMirror)')) return false
  const hit = view.posAtCoords({ left: event.clientX, top: event.clientY })
  if (!hit || hit.inside < 0) return false
  const { doc } = view.state
  const $inside = doc.resolve(hit.inside)
  const blockPos = $inside.depth === 0 ? hit.inside : $inside.before(1)
  if (!endsWithCaret(doc.nodeAt(blockPos))) return false
  const dom = view.nodeDOM(blockPos)
  if (!(dom instanceof HTMLElement) || !dom.contains(target)) return false
  const box = dom.getBoundingClientRect()
  if (event.clientY < box.top || event.clientY > box.bottom) return false
  if (event.clientX <= visibleExtent(dom).right + CLICK_MARGIN_PX) return false
  const selection = BlockEndSelection.after(doc, blockPos)
  if (!selection) return false
  event.preventDefault()
  view.dispatch(view.state.tr.setSelection(selection))
  view.focus()
  return true
}

function decorations(state: EditorState): DecorationSet | null {
  const { selection } = state
  if (!(selection instanceof BlockEndSelection)) return null
  return DecorationSet.create(state.doc, [Decoration.widget(selection.head, caretWidget, { key: 'block-end-caret', side: -1, ignoreSelection: true })])
}

function blockEndPlugin(): Plugin {
  return new Plugin({
    key: blockEndKey,
    view(view) {
      let watched: HTMLElement | null = null
      let current = view
      const reposition = () => {
        const { selection } = current.state
        if (selection instanceof BlockEndSelection) placeCaret(current, selection)
      }
      // (A page without layout, as in unit tests, has no resize observer and nothing to place.)
      const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(reposition)
      const update = (next: EditorView) => {
        current = next
        const { selection } = next.state
        const block = selection instanceof BlockEndSelection ? placeCaret(next, selection) : null
        if (block === watched || !observer) return
        observer.disconnect()
        watched = block
        if (block) {
          // A picture that loads or a table that grows moves the caret with it.
          observer.observe(block)
          observer.observe(next.dom)
        }
      }
      update(view)
      return { update, destroy: () => observer?.disconnect() }
    },
    // The gap cursor's place after such a block is this caret's place.
    appendTransaction(_trs, _old, state) {
      const { selection } = state
      if (!(selection instanceof GapCursor) || !isBlockEnd(selection.$head)) return null
      return state.tr.setSelection(new BlockEndSelection(selection.$head))
    },
    props: {
      decorations,
      handleKeyDown: handleKey,
      handleTextInput(view, _from, _to, text) {
        if (!(view.state.selection instanceof BlockEndSelection)) return false
        return dispatched(view, insertParagraph(view.state, text))
      },
      handlePaste(view, _event, slice) {
        if (!(view.state.selection instanceof BlockEndSelection)) return false
        const tr = pasteAfter(view.state, slice)
        return dispatched(view, tr && tr.setMeta('paste', true).setMeta('uiEvent', 'paste'))
      },
      createSelectionBetween(_view, $anchor, $head) {
        return $anchor.pos === $head.pos && isBlockEnd($head) ? new BlockEndSelection($head) : null
      },
      handleDOMEvents: {
        beforeinput: (view, event) => handleBeforeInput(view, event as InputEvent),
        mousedown: handleMouseDown,
      },
    },
  })
}

export const BlockEndCaret = Extension.create({
  name: 'blockEndCaret',
  // Ahead of the gap cursor, the tables' and code blocks' arrow keys, and the writing keys.
  priority: 1500,
  addProseMirrorPlugins() {
    return [blockEndPlugin()]
  },
})
