// Puts a stored body into the editor. A long body is read once, then its top-level blocks go in
// by chunks every 30 ms, so the window keeps answering while a large page opens.

import type { Editor } from '@tiptap/core'
import { Fragment, type Node as PMNode } from '@tiptap/pm/model'
import { parseBody } from '../../body'
import { CHUNK_INTERVAL_MS, PROGRESSIVE_THRESHOLD, loadPercent, planChunks } from './progressiveLoad'

export interface LoadHandle {
  cancel(): void
}

export interface LoadCallbacks {
  onProgress: (percent: number) => void
  onDone: () => void
}

/** Steps of loading stay out of the undo history and are never taken for edits. */
function loadingTransaction(editor: Editor) {
  return editor.state.tr.setMeta('addToHistory', false).setMeta('bodyLoad', true)
}

export function loadBody(editor: Editor, markdown: string, callbacks: LoadCallbacks): LoadHandle {
  const doc = parseBody(markdown, editor.schema)
  if (markdown.length <= PROGRESSIVE_THRESHOLD) {
    const tr = loadingTransaction(editor)
    tr.replaceWith(0, tr.doc.content.size, doc.content)
    editor.view.dispatch(tr)
    callbacks.onDone()
    return { cancel: () => undefined }
  }

  const blocks: PMNode[] = []
  doc.forEach((block) => blocks.push(block))
  const lengths = blocks.map((block) => block.nodeSize)
  const chunks = planChunks(lengths)
  const total = lengths.reduce((a, b) => a + b, 0)
  let done = 0
  let next = 0
  let end = 0
  let timer: number | undefined
  let cancelled = false

  const step = () => {
    if (cancelled) return
    const [from, to] = chunks[next]
    const content = Fragment.fromArray(blocks.slice(from, to))
    const tr = loadingTransaction(editor)
    // The first chunk replaces the empty page; later ones go after what is already in.
    if (next === 0) tr.replaceWith(0, tr.doc.content.size, content)
    else tr.insert(end, content)
    editor.view.dispatch(tr)
    end += content.size
    for (let i = from; i < to; i++) done += lengths[i]
    next++
    if (next < chunks.length) {
      callbacks.onProgress(loadPercent(done, total))
      timer = window.setTimeout(step, CHUNK_INTERVAL_MS)
    } else {
      callbacks.onDone()
    }
  }

  callbacks.onProgress(0)
  step()
  return {
    cancel() {
      cancelled = true
      window.clearTimeout(timer)
    },
  }
}
