// The update status of the whole page. It lives outside the settings dialog, so a check or
// download goes on when the dialog closes, and every view that subscribes sees each change.

import { useSyncExternalStore } from 'react'
import { backend } from '../../shell/backend'
import type { DownloadProgress, UpdateCheck } from '../../shell/types'

export type UpdateState =
  | { kind: 'idle' }
  | { kind: 'checking' }
  | { kind: 'latest'; version: string }
  | { kind: 'manual'; version: string; url: string | null }
  | { kind: 'downloading'; version: string; received: number; total: number }
  | { kind: 'ready'; version: string; note?: string }
  | { kind: 'installing'; version: string }
  | { kind: 'error'; message: string }

/** The three update commands of the backend client. */
export interface UpdateClient {
  checkForUpdate: () => Promise<UpdateCheck>
  downloadUpdate: (onProgress: (progress: DownloadProgress) => void) => Promise<unknown>
  installUpdate: () => Promise<unknown>
}

/** The failure's own text, or a plain sentence when it carries none. */
export function failureText(error: unknown): string {
  const text = typeof error === 'string' ? error : error instanceof Error ? error.message : ''
  return text.trim() ? text : 'Something went wrong.'
}

const BUSY: ReadonlySet<UpdateState['kind']> = new Set(['checking', 'downloading', 'installing'])

export class UpdateStore {
  private state: UpdateState = { kind: 'idle' }
  private readonly listeners = new Set<() => void>()

  constructor(private readonly client: UpdateClient) {}

  getState = (): UpdateState => this.state

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener)
    return () => this.listeners.delete(listener)
  }

  private set(state: UpdateState): void {
    this.state = state
    this.listeners.forEach((listener) => listener())
  }

  /** Asks for the latest version and, when this copy can install it, downloads it. Ignored while busy. */
  check = async (): Promise<void> => {
    if (BUSY.has(this.state.kind)) return
    this.set({ kind: 'checking' })
    try {
      const result = await this.client.checkForUpdate()
      if (!result.updateAvailable) {
        this.set({ kind: 'latest', version: result.currentVersion })
        return
      }
      if (!result.canInstall) {
        this.set({ kind: 'manual', version: result.latestVersion, url: result.downloadUrl })
        return
      }
      const version = result.latestVersion
      this.set({ kind: 'downloading', version, received: 0, total: result.size })
      await this.client.downloadUpdate(({ received, total }) => {
        // Progress that arrives after the download ended (or failed) changes nothing.
        if (this.state.kind === 'downloading') this.set({ kind: 'downloading', version, received, total })
      })
      this.set({ kind: 'ready', version })
    } catch (error) {
      this.set({ kind: 'error', message: failureText(error) })
    }
  }

  /** Hands over to the installer, which closes the application; a refusal keeps the download ready. */
  install = async (): Promise<void> => {
    const state = this.state
    if (state.kind !== 'ready') return
    this.set({ kind: 'installing', version: state.version })
    try {
      await this.client.installUpdate()
    } catch (error) {
      this.set({ kind: 'ready', version: state.version, note: failureText(error) })
    }
  }
}

export const updateStore = new UpdateStore(backend)

export function useUpdateState(store: UpdateStore = updateStore): UpdateState {
  return useSyncExternalStore(store.subscribe, store.getState)
}
