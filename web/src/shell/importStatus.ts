// The import progress card and result notices shown by the shell at the bottom right.

import { useSyncExternalStore } from 'react'

export interface ImportProgress {
  fileName: string
  /** "Rendering" for pages imported as images, otherwise "Reading". */
  rendering?: boolean
  page?: number
  total?: number
}

export interface ImportNotice {
  text: string
  error?: boolean
}

export const NOTICE_MS = 4000

interface ImportState {
  progress: ImportProgress | null
  notice: ImportNotice | null
}

let state: ImportState = { progress: null, notice: null }
let noticeTimer: ReturnType<typeof setTimeout> | null = null
const listeners = new Set<() => void>()

function update(next: Partial<ImportState>): void {
  state = { ...state, ...next }
  for (const listener of listeners) listener()
}

export function setImportProgress(progress: ImportProgress | null): void {
  update({ progress })
}

/** Shows a result notice for 4 s. */
export function showImportNotice(notice: ImportNotice): void {
  if (noticeTimer !== null) clearTimeout(noticeTimer)
  update({ notice })
  noticeTimer = setTimeout(() => {
    noticeTimer = null
    update({ notice: null })
  }, NOTICE_MS)
}

export function useImportState(): ImportState {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener)
      return () => listeners.delete(listener)
    },
    () => state,
  )
}

/** "Reading "report.pdf" 3/12" once the total is known. */
export function progressText(progress: ImportProgress): string {
  const verb = progress.rendering ? 'Rendering' : 'Reading'
  const count = progress.total ? ` ${progress.page ?? 0}/${progress.total}` : ''
  return `${verb} "${progress.fileName}"${count}`
}
