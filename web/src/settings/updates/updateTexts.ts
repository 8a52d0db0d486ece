// What the Updates section says in each state of the update store.

import type { UpdateState } from './updateStore'

/** The vendor's site: the update server's domain, where new versions are published. */
export const VENDOR_WEBSITE = 'kel-vara.com'
export const VENDOR_DOWNLOAD_PAGE = 'https://kel-vara.com/download'
export const CURRENT_VERSION = '1.1.0'

/** Bytes in megabytes with one decimal: "12.3 MB". */
export function megabytes(bytes: number): string {
  return `${(bytes / 1_048_576).toFixed(1)} MB`
}

/** Whole percent received; 0 while the total is unknown. */
export function percentReceived(received: number, total: number): number {
  return total > 0 ? Math.round((received / total) * 100) : 0
}

export function statusLine(state: UpdateState): string {
  switch (state.kind) {
    case 'idle':
      return `Checks ${VENDOR_WEBSITE} and downloads the newest version in the background.`
    case 'checking':
      return 'Checking for a new version…'
    case 'latest':
      return `You're on the latest version (${state.version}).`
    case 'manual':
      return `Version ${state.version} is available. This copy of Duzarer can't update itself, so download it from ${VENDOR_WEBSITE}.`
    case 'downloading':
      return `Downloading version ${state.version}… ${percentReceived(state.received, state.total)}% (${megabytes(state.received)} of ${megabytes(state.total)}). You can keep working.`
    case 'ready':
      return `Version ${state.version} is downloaded. Duzarer will close, update, and reopen.`
    case 'installing':
      return 'Starting the installer…'
    case 'error':
      return state.message
  }
}

export type UpdateAction = 'check' | 'open-download' | 'install' | null

/** The one button of each state: its label and what it does (null: disabled). */
export function updateButton(state: UpdateState): { label: string; action: UpdateAction } {
  switch (state.kind) {
    case 'idle':
    case 'latest':
      return { label: 'Get latest version', action: 'check' }
    case 'checking':
      return { label: 'Checking…', action: null }
    case 'manual':
      return { label: 'Open download page', action: 'open-download' }
    case 'downloading':
      return { label: 'Downloading…', action: null }
    case 'ready':
      return { label: 'Restart to update', action: 'install' }
    case 'installing':
      return { label: 'Updating…', action: null }
    case 'error':
      return { label: 'Try again', action: 'check' }
  }
}

/** Where "Open download page" leads: the address the server gave, else the vendor's page. */
export function downloadAddress(state: UpdateState): string {
  return state.kind === 'manual' && state.url ? state.url : VENDOR_DOWNLOAD_PAGE
}
