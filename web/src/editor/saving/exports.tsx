// Exporting the page: PDF of the printed page, the Markdown file, or a Word document.

import type { Editor } from '@tiptap/core'
import { useRef, useState, type ReactNode } from 'react'
import { backend } from '../../shell/backend'
import { errorText } from '../../shell/format'
import type { ExportFormat } from '../../shell/catalogues'
import { pageProgressText, usePageImport } from '../../import/entry'
import { currentAssetsDir, loadAssetsDir } from './assets'
import type { PageContent } from './pageState'
import { wordDocumentHtml } from './wordExport'

const NOTICE_MS = 4000

export interface ExportOptions {
  editor: Editor
  page: () => PageContent
  id: () => string | null
  needsSave: () => boolean
  save: () => Promise<boolean>
  reportError: (error: unknown) => void
  /** Takes the banner down if it still shows `text`. */
  clearError: (text: string) => void
}

export function useExports(options: ExportOptions): { run: (format: ExportFormat) => Promise<void>; card: ReactNode } {
  const [running, setRunning] = useState(0)
  const [notice, setNotice] = useState('')
  // Imports into the page share this card.
  const importing = usePageImport()
  const timer = useRef<number | undefined>(undefined)
  const latest = useRef(options)
  latest.current = options

  const show = (text: string) => {
    setNotice(text)
    window.clearTimeout(timer.current)
    timer.current = window.setTimeout(() => setNotice(''), NOTICE_MS)
  }

  const exportOnce = async (format: ExportFormat): Promise<string | null> => {
    const o = latest.current
    const page = o.page()
    const title = page.title.trim() ? page.title : 'Untitled'
    if (format === 'pdf') return `PDF saved to ${await backend.exportPdf(title)}`
    if (format === 'md') {
      // The Markdown copy is the page file itself, so it must be saved first.
      if (o.needsSave() && !(await o.save())) return null
      const id = o.id()
      if (!id) return null
      return `Markdown saved to ${await backend.exportNote(id)}`
    }
    const assetsDir = currentAssetsDir() ?? (await loadAssetsDir())
    const editorHtml = o.editor.getHTML()
    // Diagrams become pictures; their drawing code loads only when the page has one.
    const renderDiagram = editorHtml.includes('data-diagram') ? (await import('../../diagrams/drawing/exportImage')).diagramDataSvg : undefined
    const html = wordDocumentHtml({ html: editorHtml, title: page.title, subject: page.subject, tags: page.tags, assetsDir, renderDiagram })
    return `Word document saved to ${await backend.exportDoc(title, html)}`
  }

  // The banner of the last failed export: a notice belongs to its own export, so the next
  // export takes it down (the browser's PDF refusal must not outlive a Markdown export).
  const failure = useRef('')

  const run = async (format: ExportFormat) => {
    setRunning((n) => n + 1)
    if (failure.current) latest.current.clearError(failure.current)
    failure.current = ''
    try {
      const text = await exportOnce(format)
      if (text) show(text)
    } catch (error) {
      failure.current = errorText(error)
      latest.current.reportError(error)
    } finally {
      setRunning((n) => n - 1)
    }
  }

  const busy = running > 0 || importing.running > 0
  const fraction = running === 0 && importing.total ? Math.min(1, (importing.page ?? 0) / importing.total) : null
  const card =
    busy || notice || importing.notice ? (
      <div className="no-print fixed bottom-10 left-1/2 z-40 w-72 -translate-x-1/2 rounded-lg border border-slate-200 bg-white px-4 py-3 text-sm shadow-lg dark:border-slate-700 dark:bg-slate-800" data-testid="export-card">
        {busy ? (
          <>
            <div>{pageProgressText(running > 0, importing)}</div>
            <div className="mt-2 h-1 overflow-hidden rounded bg-slate-200 dark:bg-slate-700">
              {fraction === null ? (
                <div className="progress-indeterminate h-full w-1/3 rounded bg-accent-500" />
              ) : (
                <div className="h-full rounded bg-accent-500" style={{ width: `${fraction * 100}%` }} />
              )}
            </div>
          </>
        ) : (
          <div className="break-all" data-testid="export-notice">
            {importing.notice ?? notice}
          </div>
        )}
      </div>
    ) : null

  return { run, card }
}
