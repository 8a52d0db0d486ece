import { useCallback, useEffect, useState } from 'react'
import { backend } from '../shell/backend'
import { displayTitle, errorText, formatDateTime } from '../shell/format'
import { PrefKey, readThemeMode, type ThemeMode } from '../shell/prefs'
import { setThemeMode, usePref } from '../shell/preferences'
import type { HomeScreenProps } from '../shell/screens'
import { useIsDark } from '../shell/theme'
import type { NoteSummary } from '../shell/types'

const THEME_CHOICES: { mode: ThemeMode; label: string }[] = [
  { mode: 'light', label: 'Light' },
  { mode: 'dark', label: 'Dark' },
  { mode: 'system', label: 'System' },
]

function ThemeSwitch() {
  const mode = readThemeMode(usePref(PrefKey.themeMode))
  return (
    <div role="radiogroup" aria-label="Theme" className="flex rounded-lg border border-slate-300 p-0.5 text-xs dark:border-slate-600">
      {THEME_CHOICES.map((choice) => (
        <button
          key={choice.mode}
          type="button"
          role="radio"
          aria-checked={mode === choice.mode}
          onClick={() => setThemeMode(choice.mode)}
          className={`rounded-md px-2.5 py-1 ${
            mode === choice.mode
              ? 'bg-accent-600 text-white'
              : 'text-slate-600 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-slate-800'
          }`}
        >
          {choice.label}
        </button>
      ))}
    </div>
  )
}

/** The home screen: the pages and notebooks the backend lists. */
export function HomeScreen({ openPage, openNotebook, newNote }: HomeScreenProps) {
  const dark = useIsDark()
  const [notes, setNotes] = useState<NoteSummary[] | null>(null)
  const [error, setError] = useState<string | null>(null)

  const refresh = useCallback(() => {
    let current = true
    setError(null)
    backend
      .listNotes()
      .then((list) => current && setNotes(list))
      .catch((e: unknown) => current && setError(errorText(e)))
    return () => {
      current = false
    }
  }, [])

  useEffect(refresh, [refresh])

  return (
    <div className="fade-bg flex h-full flex-col text-slate-900 dark:text-slate-100">
      <header className="flex items-center gap-3 border-b border-slate-200 px-6 py-3 dark:border-slate-800">
        <img
          src={dark ? '/img/DuzArer-dark.svg' : '/img/DuzArer.svg'}
          alt=""
          className="h-8 w-8"
          onError={(event) => (event.currentTarget.style.visibility = 'hidden')}
        />
        <h1 className="text-lg font-semibold">Duzarer</h1>
        <div className="ml-auto flex items-center gap-3">
          <ThemeSwitch />
          <button
            type="button"
            onClick={newNote}
            className="rounded-md bg-accent-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-accent-700"
          >
            New note
          </button>
        </div>
      </header>
      <main className="flex-1 overflow-y-auto px-6 py-4">
        {error && (
          <div className="rounded-md border border-red-200 bg-red-50 p-3 text-sm text-red-800 dark:border-red-900 dark:bg-red-950 dark:text-red-200">
            {error}{' '}
            <button type="button" className="underline" onClick={refresh}>
              Try again
            </button>
          </div>
        )}
        {notes && notes.length === 0 && (
          <p className="mt-16 text-center text-sm text-slate-500 dark:text-slate-400">No pages yet.</p>
        )}
        {notes && notes.length > 0 && (
          <ul className="grid gap-2 sm:grid-cols-2 lg:grid-cols-3" data-testid="note-list">
            {notes.map((note) => (
              <li key={note.id}>
                <button
                  type="button"
                  onClick={() => (note.kind === 'folder' ? openNotebook(note.id) : openPage(note.id, note.folder || null))}
                  className="fade-panel w-full rounded-lg border px-4 py-3 text-left hover:ring-2 hover:ring-accent-300"
                >
                  <div className="truncate font-medium">{displayTitle(note.title)}</div>
                  <div className="mt-1 text-xs text-slate-500 dark:text-slate-400">{formatDateTime(note.updatedAt)}</div>
                </button>
              </li>
            ))}
          </ul>
        )}
      </main>
    </div>
  )
}
