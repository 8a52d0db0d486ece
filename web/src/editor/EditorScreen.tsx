import { useEffect } from 'react'
import { hasCtrl } from '../shell/keys'
import type { EditorScreenProps } from '../shell/screens'

/** The editor route: the page surface that the note editor fills. */
export default function EditorScreen({ noteId, folderId, newPage, back }: EditorScreenProps) {
  useEffect(() => {
    // Inside a notebook, Ctrl+N adds a page to it (the shell leaves that key to the editor).
    const onKey = (event: KeyboardEvent) => {
      if (folderId === null || !hasCtrl(event) || event.shiftKey || event.altKey) return
      if (event.key.toLowerCase() !== 'n') return
      event.preventDefault()
      newPage(folderId)
    }
    window.addEventListener('keydown', onKey)
    return () => window.removeEventListener('keydown', onKey)
  }, [folderId, newPage])

  return (
    <div
      className="fade-bg flex h-full flex-col text-slate-900 dark:text-slate-100"
      data-testid="editor"
      data-note-id={noteId ?? ''}
      data-folder-id={folderId ?? ''}
    >
      <header className="flex items-center gap-3 border-b border-slate-200 px-6 py-3 dark:border-slate-800">
        <button
          type="button"
          onClick={back}
          className="rounded-md border border-slate-300 px-3 py-1.5 text-sm hover:bg-slate-100 dark:border-slate-600 dark:hover:bg-slate-800"
        >
          Back
        </button>
      </header>
      <div data-zoom-scroll data-zoom-wrap className="flex-1 overflow-auto">
        <div data-zoom-doc style={{ zoom: 'var(--page-zoom)' }} className="mx-auto min-h-full max-w-3xl" />
      </div>
    </div>
  )
}
