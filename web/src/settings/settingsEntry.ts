// The way into the settings dialog from any screen: openSettings() asks the one mounted
// SettingsHost to show it. When the Recycle Bin inside it restores or deletes something,
// the caller's callback runs and NOTES_CHANGED_EVENT is raised so open screens refresh.

export interface SettingsRequest {
  /** Runs after the Recycle Bin restored or deleted anything. */
  onNotesChanged?: () => void
}

type Show = (request: SettingsRequest) => void

let show: Show | null = null

export function openSettings(request: SettingsRequest = {}): void {
  show?.(request)
}

/** The host registers itself while mounted. */
export function attachSettingsHost(host: Show): () => void {
  show = host
  return () => {
    if (show === host) show = null
  }
}
