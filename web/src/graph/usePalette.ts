import { useMemo } from 'react'
import { PrefKey } from '../shell/prefs'
import { usePref } from '../shell/preferences'
import { useIsDark } from '../shell/theme'
import { currentAccent, makePalette, type Palette } from './palette'

/** The graph's colours for the theme and accent showing now; re-read when either changes. */
export function usePalette(): Palette {
  const dark = useIsDark()
  const accent = usePref(PrefKey.accent)
  return useMemo(() => makePalette(dark, currentAccent()), [dark, accent])
}
