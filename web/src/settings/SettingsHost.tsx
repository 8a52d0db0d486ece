import { useEffect, useState } from 'react'
import { announceNotesChanged } from './recycleBinEntry'
import { SettingsDialog } from './SettingsDialog'
import { attachSettingsHost, type SettingsRequest } from './settingsEntry'

/** Shows the settings dialog when some screen calls openSettings(). Mounted once by the shell. */
export function SettingsHost() {
  const [request, setRequest] = useState<SettingsRequest | null>(null)
  useEffect(() => attachSettingsHost(setRequest), [])
  return (
    <SettingsDialog
      open={request !== null}
      onClose={() => setRequest(null)}
      onNotesChanged={() => {
        request?.onNotesChanged?.()
        announceNotesChanged()
      }}
    />
  )
}
