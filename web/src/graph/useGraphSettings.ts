// The settings of the global or the local graph, read from the preferences and written back
// on every change.

import { useCallback, useState } from 'react'
import { getGraphSettings, getLocalGraphSettings, setGraphSettings, setLocalGraphSettings } from '../shell/preferences'
import { readGraphSettings, type GraphMode, type GraphSettings } from './settings'

export function loadGraphSettings(mode: GraphMode): GraphSettings {
  return readGraphSettings(mode === 'global' ? getGraphSettings() : getLocalGraphSettings(), mode)
}

function storeGraphSettings(mode: GraphMode, settings: GraphSettings): void {
  const json = JSON.stringify(settings)
  if (mode === 'global') setGraphSettings(json)
  else setLocalGraphSettings(json)
}

export function useGraphSettings(mode: GraphMode): [GraphSettings, (patch: Partial<GraphSettings>) => void, () => void] {
  const [settings, setSettings] = useState(() => loadGraphSettings(mode))
  const update = useCallback(
    (patch: Partial<GraphSettings>) =>
      setSettings((old) => {
        const next = { ...old, ...patch }
        storeGraphSettings(mode, next)
        return next
      }),
    [mode],
  )
  const reload = useCallback(() => setSettings(loadGraphSettings(mode)), [mode])
  return [settings, update, reload]
}
