// The stored files a tab lists, read again on demand, and uploads that run in the background.

import { useCallback, useEffect, useRef, useState } from 'react'
import { backend } from '../../shell/backend'
import { uploadExtension } from '../assets'

/** The assets list ("list_assets"); a failed listing shows as an empty one. Null while loading. */
export function useAssetList(subdir: string | null = null): { paths: string[] | null; reload: () => void } {
  const [paths, setPaths] = useState<string[] | null>(null)
  const serial = useRef(0)
  const reload = useCallback(() => {
    const current = ++serial.current
    setPaths(null)
    backend
      .listAssets(subdir)
      .catch(() => [] as string[])
      .then((list) => current === serial.current && setPaths(list))
  }, [subdir])
  useEffect(() => {
    reload()
    return () => void ++serial.current
  }, [reload])
  return { paths, reload }
}

/**
 * Sends dropped or chosen files with "save_asset_raw", all at once; `running` counts the files
 * on their way, and `onSettled` runs once every one has arrived or failed (failures are silent:
 * the reloaded list shows what arrived).
 */
export function useUploads(onSettled: () => void): { running: number; upload: (files: readonly File[]) => void } {
  const [running, setRunning] = useState(0)
  const pending = useRef(0)
  const settled = useRef(onSettled)
  settled.current = onSettled
  const upload = useCallback((files: readonly File[]) => {
    if (!files.length) return
    pending.current += files.length
    setRunning(pending.current)
    for (const file of files) {
      void file
        .arrayBuffer()
        .then((bytes) => backend.saveAssetRaw(new Uint8Array(bytes), uploadExtension(file.name)))
        .catch(() => undefined)
        .finally(() => {
          pending.current -= 1
          setRunning(pending.current)
          if (pending.current === 0) settled.current()
        })
    }
  }, [])
  return { running, upload }
}

export const importingText = (n: number) => `Importing ${n} file${n === 1 ? '' : 's'}…`
