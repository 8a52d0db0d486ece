import { useEffect, useState } from 'react'
import { RecycleBinDialog } from './RecycleBinDialog'
import { announceNotesChanged, attachRecycleBinHost, type RecycleBinRequest } from './recycleBinEntry'

/** Shows the Recycle Bin when some screen calls openRecycleBin(). Mounted once by the shell. */
export function RecycleBinHost() {
  const [request, setRequest] = useState<RecycleBinRequest | null>(null)
  useEffect(() => attachRecycleBinHost(setRequest), [])
  if (!request) return null
  return (
    <RecycleBinDialog
      onClose={() => setRequest(null)}
      onNotesChanged={() => {
        request.onNotesChanged?.()
        announceNotesChanged()
      }}
    />
  )
}
