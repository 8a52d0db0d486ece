// Keeps a bar of tools (absolutely positioned in `frame`) beside its block in the page as the
// page scrolls, the window changes size and the document changes. The place is written
// straight into the bar's style, in the same frame as the scroll, so it never lags behind.

import type { Editor } from '@tiptap/core'
import { useLayoutEffect, type RefObject } from 'react'
import { floatingPlace } from './floatingPlace'

export interface FloatingOptions {
  editor: Editor
  active: boolean
  bar: RefObject<HTMLElement>
  /** The bar's containing block (its nearest positioned ancestor). */
  frame: () => HTMLElement | null
  block: () => HTMLElement | null
  /** The scroll area whose visible part the bar stays in. */
  scroller: () => HTMLElement | null
  /** Whether the caret's line must stay uncovered (the table bar), or not (a selected picture). */
  avoidCaret: boolean
  prefer: 'right' | 'above' | 'below'
}

function place(o: FloatingOptions): void {
  const bar = o.bar.current
  const frame = o.frame()
  const block = o.block()
  const scroller = o.scroller()
  if (!bar || !frame || !block || !scroller) return
  const frameBox = frame.getBoundingClientRect()
  // Inside the zoomed page one CSS pixel is `scale` pixels on screen.
  const scale = frame.offsetWidth > 0 ? frameBox.width / frame.offsetWidth : 1
  const barBox = bar.getBoundingClientRect()
  let caret: { top: number; bottom: number } | null = null
  if (o.avoidCaret && !o.editor.isDestroyed) {
    const coords = o.editor.view.coordsAtPos(o.editor.state.selection.head)
    caret = { top: coords.top, bottom: coords.bottom }
  }
  const at = floatingPlace(block.getBoundingClientRect(), barBox, scroller.getBoundingClientRect(), caret, o.prefer)
  bar.style.top = `${(at.top - frameBox.top - frame.clientTop * scale) / scale + frame.scrollTop}px`
  bar.style.left = `${(at.left - frameBox.left - frame.clientLeft * scale) / scale + frame.scrollLeft}px`
  bar.style.visibility = 'visible'
}

export function useFloatingBeside(options: FloatingOptions): void {
  // Placed after every render (the bar's size may have changed), and on every later change.
  useLayoutEffect(() => {
    if (options.active) place(options)
  })
  const { active, editor } = options
  const scroller = options.scroller()
  useLayoutEffect(() => {
    if (!active || !scroller) return
    const latest = () => place(options)
    let frame = 0
    const soon = () => {
      cancelAnimationFrame(frame)
      frame = requestAnimationFrame(latest)
    }
    scroller.addEventListener('scroll', latest, { passive: true })
    window.addEventListener('resize', soon)
    editor.on('transaction', soon)
    return () => {
      cancelAnimationFrame(frame)
      scroller.removeEventListener('scroll', latest)
      window.removeEventListener('resize', soon)
      editor.off('transaction', soon)
    }
    // The options object is new at each render; the listeners read the one they closed over,
    // whose getters look things up afresh each time.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [active, editor, scroller])
}
