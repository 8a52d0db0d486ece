// Popups of a screen (a toolbar menu, a list's actions) close on Escape before anything else
// sees the key: the editor, or the screen, which would otherwise leave the page.

import { useEffect, useRef } from 'react'
import { modalOpen } from './modalStack'

export function useEscapeCloses(open: boolean, close: () => void): void {
  const latest = useRef(close)
  latest.current = close
  useEffect(() => {
    if (!open) return
    const onKey = (event: KeyboardEvent) => {
      // A dialog over the popup answers its own Escape.
      if (event.key !== 'Escape' || event.isComposing || modalOpen()) return
      event.preventDefault()
      event.stopPropagation()
      latest.current()
    }
    window.addEventListener('keydown', onKey, true)
    return () => window.removeEventListener('keydown', onKey, true)
  }, [open])
}
