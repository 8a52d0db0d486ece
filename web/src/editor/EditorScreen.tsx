import type { EditorScreenProps } from '../shell/screens'

/** The editor route: the page surface that the note editor fills. */
export default function EditorScreen({ noteId, back }: EditorScreenProps) {
  return (
    <div className="fade-bg flex h-full flex-col text-slate-900 dark:text-slate-100" data-testid="editor" data-note-id={noteId ?? ''}>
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
