import { describe, expect, it } from 'vitest'
import type { SyncStatus } from '../../shell/types'
import { lastSyncLine, passwordStoreLine, readEvery, splitPassword } from './syncModel'

const status = (over: Partial<SyncStatus>): SyncStatus => ({
  remote: '/srv/notes.git',
  user: '',
  everyMinutes: 0,
  lastSync: null,
  passwordStore: 'keyring',
  passwordFile: '',
  hasPassword: false,
  ...over,
})

describe('sync section texts', () => {
  it('reads the interval, falling back to off', () => {
    expect(readEvery('15')).toBe('15')
    expect(readEvery('7')).toBe('0')
    expect(readEvery(null)).toBe('0')
  })

  it('says where the password is kept', () => {
    expect(passwordStoreLine(status({ hasPassword: true }))).toBe('A password is saved. Passwords are kept in the system keyring.')
    expect(passwordStoreLine(status({ passwordStore: 'file', passwordFile: '/home/me/creds.json' }))).toBe(
      'No password is saved. No keyring service is running, so passwords are kept in a file only you can read: /home/me/creds.json',
    )
  })

  it('takes a password out of an address', () => {
    expect(splitPassword(' https://me:s%40cret@git.example.org/notes.git ')).toEqual({
      remote: 'https://me@git.example.org/notes.git',
      password: 's@cret',
    })
    expect(splitPassword('git@example.org:me/notes.git')).toEqual({ remote: 'git@example.org:me/notes.git', password: null })
  })

  it('describes the last sync', () => {
    expect(lastSyncLine(null)).toBe('Not synced yet.')
    expect(lastSyncLine({ at: 'x', ok: true, message: 'Everything was already in step.', received: 0, sent: false, conflicts: [] })).toBe(
      'x — Everything was already in step.',
    )
  })
})
