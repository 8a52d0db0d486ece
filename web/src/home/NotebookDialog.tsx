import { useEffect, useLayoutEffect, useRef, useState } from 'react'
import { backend } from '../shell/backend'
import { errorText } from '../shell/format'
import { DIALOG_BUTTON, DialogFooter, Modal } from '../shell/Modal'

export interface NotebookDialogProps {
  /** Absent for a new notebook. */
  initialTitle?: string
  initialSubject?: string
  /** Receives the trimmed name and subject; a rejection shows its error. */
  onSubmit: (title: string, subject: string) => Promise<unknown>
  onClose: () => void
}

const SUGGESTION_LIMIT = 8

/** Up to 8 subjects containing the typed text (any case), without an exact match. */
export function subjectSuggestions(subjects: readonly string[], typed: string): string[] {
  const needle = typed.trim().toLowerCase()
  return subjects.filter((s) => s.toLowerCase().includes(needle) && s !== typed.trim()).slice(0, SUGGESTION_LIMIT)
}

const inputClass =
  'w-full rounded-md border border-slate-300 bg-white px-2.5 py-1.5 text-sm outline-none focus:border-accent-500 focus:ring-2 focus:ring-accent-300 dark:border-slate-600 dark:bg-slate-800'

/** Creates or edits a notebook: a name and an optional subject. */
export function NotebookDialog({ initialTitle, initialSubject, onSubmit, onClose }: NotebookDialogProps) {
  const editing = initialTitle !== undefined
  const [name, setName] = useState(initialTitle ?? '')
  const [subject, setSubject] = useState(initialSubject ?? '')
  const [error, setError] = useState('')
  const [busy, setBusy] = useState(false)
  const [subjects, setSubjects] = useState<string[]>([])
  const [subjectFocused, setSubjectFocused] = useState(false)
  const nameRef = useRef<HTMLInputElement>(null)
  const subjectRef = useRef<HTMLInputElement>(null)

  useLayoutEffect(() => {
    nameRef.current?.focus()
    nameRef.current?.select()
  }, [])

  useEffect(() => {
    let current = true
    backend
      .getSubjects()
      .then((list) => current && setSubjects(list))
      .catch(() => undefined)
    return () => {
      current = false
    }
  }, [])

  const submit = () => {
    if (busy) return
    const title = name.trim()
    if (!title) {
      setError('Give the notebook a name.')
      nameRef.current?.focus()
      return
    }
    setBusy(true)
    setError('')
    onSubmit(title, subject.trim()).catch((e: unknown) => {
      setError(errorText(e))
      setBusy(false)
    })
  }

  const onKey = (event: KeyboardEvent): boolean => {
    if (event.key !== 'Enter' || event.isComposing) return false
    if (event.target === nameRef.current && !event.shiftKey) subjectRef.current?.focus()
    else submit()
    return true
  }

  const suggestions = subjectFocused ? subjectSuggestions(subjects, subject) : []

  return (
    <Modal
      title={editing ? 'Edit notebook' : 'New notebook'}
      onCancel={onClose}
      onKey={onKey}
      testId="notebook-dialog"
      footer={
        <DialogFooter hint="Enter to continue · Esc to cancel">
          <button type="button" onClick={onClose} disabled={busy} className={DIALOG_BUTTON}>
            Cancel
          </button>
          <button
            type="button"
            onClick={submit}
            disabled={busy}
            className="rounded-md bg-violet-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-violet-700 disabled:opacity-50"
          >
            {editing ? 'Save' : 'Create notebook'}
          </button>
        </DialogFooter>
      }
    >
      <p className="mb-3 text-slate-600 dark:text-slate-300">A notebook holds many pages, like a OneNote section.</p>
      <label className="mb-3 block">
        <span className="mb-1 block text-xs font-medium text-slate-500 dark:text-slate-400">Name</span>
        <input
          ref={nameRef}
          value={name}
          placeholder="e.g. Lecture notes"
          onChange={(event) => setName(event.target.value.replace(/[#$]/g, ''))}
          className={inputClass}
        />
      </label>
      <label className="relative block">
        <span className="mb-1 block text-xs font-medium text-slate-500 dark:text-slate-400">Subject</span>
        <input
          ref={subjectRef}
          value={subject}
          placeholder="Subject (optional)"
          onChange={(event) => setSubject(event.target.value)}
          onFocus={() => setSubjectFocused(true)}
          onBlur={() => setSubjectFocused(false)}
          className={inputClass}
        />
        {suggestions.length > 0 && (
          <ul
            role="listbox"
            className="absolute z-10 mt-1 max-h-56 w-full overflow-auto rounded-md border border-slate-200 bg-white py-1 shadow-lg dark:border-slate-700 dark:bg-slate-800"
          >
            {suggestions.map((s) => (
              <li
                key={s}
                role="option"
                aria-selected={false}
                // The field keeps the focus while a suggestion is picked.
                onMouseDown={(event) => {
                  event.preventDefault()
                  setSubject(s)
                }}
                className="cursor-pointer truncate px-2.5 py-1 text-sm hover:bg-accent-50 dark:hover:bg-slate-700"
              >
                {s}
              </li>
            ))}
          </ul>
        )}
      </label>
      {error && <p className="mt-3 text-sm text-red-600 dark:text-red-400">{error}</p>}
    </Modal>
  )
}

/** Creating or editing a notebook is a "save_note" of kind "folder" with everything else blank. */
export function saveNotebook(id: string | null, title: string, subject: string, favorite: boolean) {
  return backend.saveNote({
    id,
    title,
    subject,
    tags: [],
    kind: 'folder',
    language: 'en',
    font: 'Inter',
    favorite,
    wrap: false,
    preview: false,
    sidebar: '',
    cursor: 0,
    body: '',
  })
}
