// The way into the Recycle Bin from any screen: openRecycleBin() asks the one mounted
// RecycleBinHost to show the dialog. When the bin restores or deletes something, the
// caller's callback runs and NOTES_CHANGED_EVENT is raised so open lists can refresh.

export const NOTES_CHANGED_EVENT = 'duzarer:notes-changed'

export interface RecycleBinRequest {
  /** Runs after the bin restored or deleted anything. */
  onNotesChanged?: () => void
}

type Show = (request: RecycleBinRequest) => void

let show: Show | null = null

export function openRecycleBin(request: RecycleBinRequest = {}): void {
  show?.(request)
}

/** The host registers itself while mounted. */
export function attachRecycleBinHost(host: Show): () => void {
  show = host
  return () => {
    if (show === host) show = null
  }
}

export function announceNotesChanged(): void {
  window.dispatchEvent(new Event(NOTES_CHANGED_EVENT))
}
