// Words and characters of the page, or of the selection while there is one.

import type { Editor } from '@tiptap/core'
import { useEffect, useState } from 'react'
import { countLabel, countText, wordCountLabel } from './wordCount'

const DEBOUNCE_MS = 300

export function WordCount({ editor }: { editor: Editor }) {
  const [label, setLabel] = useState(() => countLabel(countText(''), false))
  useEffect(() => {
    let timer: number | undefined
    let frame = 0
    let showingSelection = false
    const compute = () => {
      const shown = wordCountLabel(editor.state.doc, editor.state.selection)
      showingSelection = shown.ofSelection
      setLabel(shown.label)
    }
    const onUpdate = () => {
      window.clearTimeout(timer)
      timer = window.setTimeout(compute, DEBOUNCE_MS)
    }
    const onSelection = () => {
      // Moving the caret changes nothing to count unless a selection starts or ends.
      if (editor.state.selection.empty && !showingSelection) return
      cancelAnimationFrame(frame)
      frame = requestAnimationFrame(compute)
    }
    editor.on('update', onUpdate)
    editor.on('selectionUpdate', onSelection)
    compute()
    return () => {
      window.clearTimeout(timer)
      cancelAnimationFrame(frame)
      editor.off('update', onUpdate)
      editor.off('selectionUpdate', onSelection)
    }
  }, [editor])
  return (
    <div className="no-print pointer-events-none fixed bottom-2 right-4 z-20 rounded bg-white/80 px-2 py-0.5 text-xs text-slate-500 dark:bg-slate-900/80 dark:text-slate-400" data-testid="word-count">
      {label}
    </div>
  )
}
