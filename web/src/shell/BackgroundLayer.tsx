import { useEffect, useState } from 'react'
import { fileUrl } from './assetUrl'
import { backend } from './backend'
import { BACKGROUNDS_CHANGED_EVENT, backgroundVersion } from './backgrounds'
import type { BackgroundSlot } from './types'

/** The URL of the slot's image (with its change counter), or null; asks again when a background changes. */
export function useBackgroundUrl(slot: BackgroundSlot): string | null {
  const [url, setUrl] = useState<string | null>(null)

  useEffect(() => {
    let current = true
    const load = () => {
      backend
        .getBackgrounds()
        .then((paths) => {
          if (!current) return
          const path = paths[slot]
          setUrl(path ? `${fileUrl(path)}?v=${backgroundVersion()}` : null)
        })
        .catch(() => current && setUrl(null))
    }
    load()
    window.addEventListener(BACKGROUNDS_CHANGED_EVENT, load)
    return () => {
      current = false
      window.removeEventListener(BACKGROUNDS_CHANGED_EVENT, load)
    }
  }, [slot])

  return url
}

/** The slot's image behind a screen, scaled to cover, under a veil; nothing when there is none. */
export function BackgroundLayer({ slot }: { slot: BackgroundSlot }) {
  const url = useBackgroundUrl(slot)
  if (!url) return null
  return (
    <div aria-hidden className="background-layer no-print pointer-events-none fixed inset-0 -z-10" data-testid={`background-${slot}`}>
      <div className="absolute inset-0 bg-cover bg-center bg-no-repeat" style={{ backgroundImage: `url("${url}")` }} />
      <div className="absolute inset-0 bg-white/55 dark:bg-slate-900/60" />
    </div>
  )
}
