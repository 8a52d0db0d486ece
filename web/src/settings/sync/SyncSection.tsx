// The Sync section: the remote to sync with, its user name and password, how often, the last
// sync's time and result, "Sync now", and the name the page history signs versions with.

import { useEffect, useRef, useState } from 'react'
import { backend } from '../../shell/backend'
import { errorText } from '../../shell/format'
import { prefs, usePref } from '../../shell/preferences'
import { PrefKey } from '../../shell/prefs'
import type { SyncResult, SyncStatus } from '../../shell/types'
import { secondaryButton, SectionTitle, Segmented, SettingsRow } from '../SettingsRow'
import { EVERY_CHOICES, lastSyncLine, passwordStoreLine, readEvery, splitPassword } from './syncModel'

const field =
  'w-56 rounded-md border border-slate-300 bg-white px-2 py-1 text-sm text-slate-900 placeholder:text-slate-400 focus:border-accent-500 focus:outline-none dark:border-slate-600 dark:bg-slate-800 dark:text-slate-100'

export function SyncSection({ onNotesChanged }: { onNotesChanged: () => void }) {
  const remote = usePref(PrefKey.syncRemote) ?? ''
  const user = usePref(PrefKey.syncUser) ?? ''
  const every = readEvery(usePref(PrefKey.syncEvery))
  const author = usePref(PrefKey.historyAuthor) ?? ''
  const [status, setStatus] = useState<SyncStatus | null>(null)
  const [last, setLast] = useState<SyncResult | null>(null)
  const [password, setPassword] = useState('')
  const [busy, setBusy] = useState<'sync' | 'password' | null>(null)
  const [error, setError] = useState('')
  const alive = useRef(true)

  const refresh = () =>
    backend
      .getSyncStatus()
      .then((s) => {
        if (!alive.current) return
        setStatus(s)
        setLast(s.lastSync)
      })
      .catch((e: unknown) => alive.current && setError(errorText(e)))

  useEffect(() => {
    alive.current = true
    void refresh()
    return () => {
      alive.current = false
    }
  }, [])

  const changeRemote = (value: string) => {
    // A password typed into the address goes to the password field, never into the settings.
    const split = splitPassword(value)
    if (split.password !== null) setPassword(split.password)
    prefs.set(PrefKey.syncRemote, split.password !== null ? split.remote : value)
  }

  const savePassword = async (value: string) => {
    setBusy('password')
    setError('')
    try {
      await prefs.saveNow()
      const s = await backend.setSyncPassword(remote.trim(), value)
      if (!alive.current) return
      setStatus(s)
      setPassword('')
    } catch (e) {
      if (alive.current) setError(errorText(e))
    } finally {
      if (alive.current) setBusy(null)
    }
  }

  const syncNow = async () => {
    setBusy('sync')
    setError('')
    try {
      // The backend reads the remote from the saved settings.
      await prefs.saveNow()
      const result = await backend.syncNow()
      if (!alive.current) return
      setLast(result)
      if (result.received > 0) onNotesChanged()
    } catch (e) {
      if (alive.current) setError(errorText(e))
    } finally {
      if (alive.current) setBusy(null)
    }
  }

  return (
    <div data-testid="settings-sync">
      <SectionTitle>Sync</SectionTitle>
      <p className="mb-2 text-xs leading-snug text-slate-500 dark:text-slate-400">
        Keep the same notes on several computers through a git remote of your own: a hosting service over https or ssh,
        or a folder such as a shared drive. Give every computer the same remote; pages changed on both are merged, or kept
        twice when the changes meet.
      </p>
      <SettingsRow label="Remote" description="https://…, ssh://… or user@host:path, or a folder on this computer.">
        <input
          aria-label="Remote"
          className={field}
          placeholder="https://example.org/me/notes.git"
          value={remote}
          spellCheck={false}
          onChange={(e) => changeRemote(e.target.value)}
        />
      </SettingsRow>
      <SettingsRow label="User name" description="For https remotes. An ssh address names its own.">
        <input aria-label="User name" className={field} value={user} spellCheck={false} onChange={(e) => prefs.set(PrefKey.syncUser, e.target.value)} />
      </SettingsRow>
      <div className="flex items-center gap-4 border-b border-slate-100 py-3 dark:border-slate-800" data-testid="sync-password-row">
        <div className="min-w-0 flex-1">
          <div className="text-sm font-medium text-slate-900 dark:text-slate-100">Password or token</div>
          <div className="mt-0.5 text-xs leading-snug text-slate-500 dark:text-slate-400" data-testid="sync-password-store">
            {status ? passwordStoreLine(status) : 'For https, or the passphrase of your ssh key.'}
          </div>
        </div>
        <div className="flex shrink-0 items-center gap-2">
          <input
            type="password"
            aria-label="Password or token"
            autoComplete="off"
            className="w-40 rounded-md border border-slate-300 bg-white px-2 py-1 text-sm dark:border-slate-600 dark:bg-slate-800"
            value={password}
            onChange={(e) => setPassword(e.target.value)}
          />
          <button type="button" className={secondaryButton} disabled={!password || !remote.trim() || busy !== null} onClick={() => void savePassword(password)}>
            Save
          </button>
          {status?.hasPassword && (
            <button type="button" className={secondaryButton} disabled={busy !== null} onClick={() => void savePassword('')}>
              Forget
            </button>
          )}
        </div>
      </div>
      <SettingsRow label="Sync every" description="Syncs in the background while Duzarer runs.">
        <Segmented label="Sync every" value={every} choices={EVERY_CHOICES} onChange={(value) => prefs.set(PrefKey.syncEvery, value)} />
      </SettingsRow>
      <div className="flex items-center gap-4 border-b border-slate-100 py-3 dark:border-slate-800">
        <div className="min-w-0 flex-1">
          <div className="text-sm font-medium text-slate-900 dark:text-slate-100">Last sync</div>
          <div
            data-testid="sync-last"
            className={`mt-0.5 text-xs leading-snug ${last && !last.ok ? 'text-red-600 dark:text-red-400' : last ? 'text-green-700 dark:text-green-400' : 'text-slate-500 dark:text-slate-400'}`}
          >
            {busy === 'sync' ? 'Syncing…' : lastSyncLine(last)}
          </div>
          {error && (
            <div role="alert" className="mt-0.5 text-xs text-red-600 dark:text-red-400">
              {error}
            </div>
          )}
        </div>
        <button
          type="button"
          onClick={() => void syncNow()}
          disabled={busy !== null || !remote.trim()}
          className="shrink-0 rounded-md bg-accent-600 px-3 py-1 text-sm font-medium text-white hover:bg-accent-700 disabled:cursor-not-allowed disabled:opacity-50"
        >
          {busy === 'sync' ? 'Syncing…' : 'Sync now'}
        </button>
      </div>
      <SettingsRow label="Name on saved versions" description="The page history signs the versions it keeps with this name.">
        <input aria-label="Name on saved versions" className={field} placeholder="Duzarer" value={author} onChange={(e) => prefs.set(PrefKey.historyAuthor, e.target.value)} />
      </SettingsRow>
    </div>
  )
}
