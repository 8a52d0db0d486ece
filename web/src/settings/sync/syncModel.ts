// What the Sync section says, apart from the component that draws it.

import { formatDateTime } from '../../shell/format'
import type { SyncResult, SyncStatus } from '../../shell/types'

export const EVERY_CHOICES = [
  { value: '0', label: 'Off' },
  { value: '5', label: '5 min' },
  { value: '15', label: '15 min' },
  { value: '60', label: 'Hourly' },
] as const
export type EveryChoice = (typeof EVERY_CHOICES)[number]['value']

/** The stored interval as one of the choices; anything else reads as off. */
export function readEvery(raw: string | null): EveryChoice {
  return EVERY_CHOICES.find((c) => c.value === raw)?.value ?? '0'
}

/** "Never synced", or when the last sync ran and what it did. */
export function lastSyncLine(result: SyncResult | null): string {
  if (!result) return 'Not synced yet.'
  return `${formatDateTime(result.at)} — ${result.message}`
}

/** Where the password is kept, said plainly. */
export function passwordStoreLine(status: SyncStatus): string {
  const kept = status.hasPassword ? 'A password is saved' : 'No password is saved'
  if (status.passwordStore === 'keyring') return `${kept}. Passwords are kept in the system keyring.`
  return `${kept}. No keyring service is running, so passwords are kept in a file only you can read: ${status.passwordFile}`
}

/** An address with a password in it ("https://me:secret@host/…"): the password must not stay in the settings. */
export function splitPassword(remote: string): { remote: string; password: string | null } {
  const match = /^(https?:\/\/)([^/@:]*):([^/@]*)@(.*)$/.exec(remote.trim())
  if (!match) return { remote: remote.trim(), password: null }
  return { remote: `${match[1]}${match[2]}@${match[4]}`, password: decodeURIComponent(match[3]) }
}
