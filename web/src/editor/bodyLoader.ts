// Puts a stored body into the editor. Long bodies go in by chunks of top-level pieces every
// 30 ms, so the window keeps answering while a large page opens.

import type { Editor } from '@tiptap/core'
import { DOMParser as PMDOMParser, type Node as PMNode } from '@tiptap/pm/model'
import { bodyToEditorHtml, parseBody } from '../body'
import { setMarkdownImageToken } from '../body/schema'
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

function replaceAll(editor: Editor, doc: PMNode): number {
  const tr = loadingTransaction(editor)
  tr.replaceWith(0, tr.doc.content.size, doc.content)
  editor.view.dispatch(tr)
  return doc.content.size
}

export function loadBody(editor: Editor, markdown: string, callbacks: LoadCallbacks): LoadHandle {
  if (markdown.length <= PROGRESSIVE_THRESHOLD) {
    replaceAll(editor, parseBody(markdown, editor.schema))
    callbacks.onDone()
    return { cancel: () => undefined }
  }

  const { body, imageToken } = bodyToEditorHtml(markdown)
  const pieces = Array.from(body.childNodes).filter((n) => n.nodeType === 1 || (n.textContent ?? '').trim() !== '')
  const lengths = pieces.map((n) => (n instanceof Element ? n.outerHTML.length : (n.textContent ?? '').length))
  const chunks = planChunks(lengths)
  const total = lengths.reduce((a, b) => a + b, 0)
  const parser = PMDOMParser.fromSchema(editor.schema)
  let done = 0
  let next = 0
  let end = 0
  let timer: number | undefined
  let cancelled = false

  const parseChunk = (from: number, to: number): PMNode => {
    const container = body.ownerDocument.createElement('body')
    for (const piece of pieces.slice(from, to)) container.append(piece.cloneNode(true))
    setMarkdownImageToken(imageToken)
    try {
      return parser.parse(container, { preserveWhitespace: 'full' })
    } finally {
      setMarkdownImageToken('')
    }
  }

  const step = () => {
    if (cancelled) return
    const [from, to] = chunks[next]
    const doc = parseChunk(from, to)
    if (next === 0) {
      end = replaceAll(editor, doc)
    } else {
      const tr = loadingTransaction(editor)
      tr.insert(end, doc.content)
      editor.view.dispatch(tr)
      end += doc.content.size
    }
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
