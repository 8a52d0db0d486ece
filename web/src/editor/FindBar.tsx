// Find in page, and replace when editable.

import type { Editor } from '@tiptap/core'
import { TextSelection } from '@tiptap/pm/state'
import { useEffect, useRef, useState } from 'react'
import { findKey, type FindMeta, type FindState } from './plugins/findPlugin'

export interface FindBarProps {
  editor: Editor
  replace: boolean
  /** Raised each time Ctrl+F or Ctrl+H is pressed, to focus and select the field again. */
  nonce: number
  onReplaceToggle: (replace: boolean) => void
  onClose: () => void
}

function findState(editor: Editor): FindState | undefined {
  return findKey.getState(editor.state)
}

function setFind(editor: Editor, meta: FindMeta): void {
  editor.view.dispatch(editor.state.tr.setMeta(findKey, meta))
}

/** Scrolls a match to the middle of the scroll area. */
function reveal(editor: Editor, from: number): void {
  const { node } = editor.view.domAtPos(from)
  const element = node instanceof Element ? node : node.parentElement
  element?.scrollIntoView({ block: 'center' })
}

export function FindBar({ editor, replace, nonce, onClose }: FindBarProps) {
  const [query, setQuery] = useState(() => findState(editor)?.query ?? '')
  const [replacement, setReplacement] = useState('')
  const [, setTick] = useState(0)
  const input = useRef<HTMLInputElement>(null)

  useEffect(() => {
    input.current?.focus()
    input.current?.select()
  }, [nonce])

  useEffect(() => {
    const onTransaction = () => setTick((t) => t + 1)
    editor.on('transaction', onTransaction)
    return () => {
      editor.off('transaction', onTransaction)
    }
  }, [editor])

  useEffect(() => () => setFind(editor, { query: '', current: -1 }), [editor])

  const state = findState(editor)
  const count = state?.matches.length ?? 0
  const current = state && state.current >= 0 ? state.current : -1

  const go = (delta: number) => {
    const s = findState(editor)
    if (!s || !s.matches.length) return
    const next = (s.current + delta + s.matches.length) % s.matches.length
    setFind(editor, { current: next })
    reveal(editor, s.matches[next].from)
  }

  const replaceCurrent = () => {
    const s = findState(editor)
    if (!s || s.current < 0 || !editor.isEditable) return
    const match = s.matches[s.current]
    const tr = editor.state.tr.insertText(replacement, match.from, match.to)
    tr.setSelection(TextSelection.create(tr.doc, match.from + replacement.length))
    editor.view.dispatch(tr)
    const after = findState(editor)
    if (after && after.matches.length) {
      const next = after.matches.findIndex((m) => m.from >= match.from + replacement.length)
      setFind(editor, { current: next < 0 ? 0 : next })
    }
  }

  const replaceAll = () => {
    const s = findState(editor)
    if (!s || !s.matches.length || !editor.isEditable) return
    const tr = editor.state.tr
    for (const match of [...s.matches].reverse()) tr.insertText(replacement, match.from, match.to)
    editor.view.dispatch(tr)
  }

  const close = () => {
    setFind(editor, { query: '', current: -1 })
    onClose()
  }

  const field = 'w-56 rounded-md border border-slate-300 bg-white px-2 py-1 text-sm outline-none focus:border-accent-500 dark:border-slate-600 dark:bg-slate-900'
  const small = 'rounded-md border border-slate-300 px-2 py-1 text-xs hover:bg-slate-100 dark:border-slate-600 dark:hover:bg-slate-800'
  return (
    <div className="no-print flex flex-col gap-1 border-b border-slate-200 px-3 py-1.5 dark:border-slate-800" data-testid="find-bar">
      <div className="flex items-center gap-2">
        <input
          ref={input}
          value={query}
          placeholder="Find in page…"
          data-testid="find-input"
          onChange={(event) => {
            setQuery(event.target.value)
            setFind(editor, { query: event.target.value, current: 0 })
            const first = findState(editor)?.matches[0]
            if (first) reveal(editor, first.from)
          }}
          onKeyDown={(event) => {
            if (event.key === 'Enter') {
              event.preventDefault()
              go(event.shiftKey ? -1 : 1)
            } else if (event.key === 'Escape') {
              event.preventDefault()
              event.stopPropagation()
              close()
            }
          }}
          className={field}
        />
        <span className="min-w-12 text-xs tabular-nums text-slate-500 dark:text-slate-400" data-testid="find-count">
          {count ? `${current + 1}/${count}` : '0/0'}
        </span>
        <button type="button" className={small} onClick={() => go(-1)} aria-label="Previous match">
          ↑
        </button>
        <button type="button" className={small} onClick={() => go(1)} aria-label="Next match">
          ↓
        </button>
        <button type="button" className={small} onClick={close} aria-label="Close find">
          ✕
        </button>
      </div>
      {replace && (
        <div className="flex items-center gap-2">
          <input
            value={replacement}
            placeholder="Replace with…"
            data-testid="replace-input"
            onChange={(event) => setReplacement(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter') {
                event.preventDefault()
                replaceCurrent()
              } else if (event.key === 'Escape') {
                event.preventDefault()
                event.stopPropagation()
                close()
              }
            }}
            className={field}
          />
          <button type="button" className={small} onClick={replaceCurrent}>
            Replace
          </button>
          <button type="button" className={small} onClick={replaceAll} title="Replace all matches">
            All
          </button>
        </div>
      )}
    </div>
  )
}
