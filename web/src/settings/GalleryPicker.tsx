// A small picker of the images already stored for pages: the settings' background rows and
// the editor use it to reuse an upload instead of choosing a file again.

import { useCallback, useEffect, useRef, useState } from 'react'
import { CloseButton, DIALOG_BUTTON, DialogFooter, ModalFrame } from '../shell/Modal'
import { assetPathUrl } from '../shell/assetUrl'
import { backend } from '../shell/backend'
import { galleryImages } from './gallery'

export interface GalleryPickerProps {
  open: boolean
  onClose: () => void
  /** The stored path ("assets/…") and a URL that shows it. The picker closes afterwards. */
  onPick: (storedPath: string, url: string) => void
  title?: string
  /** Offers "Pick a file…" when given; the picker closes first. */
  onPickFile?: () => void
}

const fileName = (path: string) => path.slice(path.lastIndexOf('/') + 1)

interface GalleryItem {
  path: string
  url: string
}

export function GalleryPicker(props: GalleryPickerProps): JSX.Element | null {
  if (!props.open) return null
  return <GalleryCard {...props} />
}

function GalleryCard({ onClose, onPick, title = 'Choose an uploaded image', onPickFile }: GalleryPickerProps) {
  // null while loading.
  const [items, setItems] = useState<GalleryItem[] | null>(null)
  const loadSerial = useRef(0)

  const load = useCallback(() => {
    const serial = ++loadSerial.current
    setItems(null)
    Promise.all([backend.getAssetsDir(), backend.listAssets()])
      .then(([dir, paths]) => galleryImages(paths).map((path) => ({ path, url: assetPathUrl(path, dir) })))
      // The gallery has no error line: a failed listing shows as an empty gallery.
      .catch(() => [])
      .then((list) => {
        if (serial === loadSerial.current) setItems(list)
      })
  }, [])

  useEffect(() => {
    load()
  }, [load])

  const pick = (item: GalleryItem) => {
    onPick(item.path, item.url)
    onClose()
  }

  return (
    <ModalFrame
      label={title}
      testId="gallery-picker"
      onCancel={onClose}
      className="flex max-h-[min(32rem,calc(100vh-2rem))] w-full max-w-xl flex-col"
    >
      <div className="flex items-center gap-2 px-5 pb-2 pt-4">
        <h2 className="flex-1 truncate text-base font-semibold">{title}</h2>
        <button
          type="button"
          onClick={load}
          aria-label="Refresh"
          title="Refresh"
          className="rounded-md px-2 py-1 text-slate-500 hover:bg-slate-100 dark:text-slate-400 dark:hover:bg-slate-800"
        >
          <svg viewBox="0 0 24 24" className="h-4 w-4" fill="none" stroke="currentColor" strokeWidth="2" aria-hidden="true">
            <path d="M20 11a8 8 0 1 0-2.3 5.7M20 4v7h-7" strokeLinecap="round" strokeLinejoin="round" />
          </svg>
        </button>
        <CloseButton label="Close" onClick={onClose} />
      </div>
      <div className="min-h-[8rem] flex-1 overflow-y-auto px-5 pb-4">
        {items === null ? (
          <p className="py-8 text-center text-sm text-slate-500 dark:text-slate-400">Loading…</p>
        ) : items.length === 0 ? (
          <p className="py-8 text-center text-sm text-slate-500 dark:text-slate-400">
            No uploaded images yet — paste or insert an image into any page and it'll show up here.
          </p>
        ) : (
          <div className="grid grid-cols-4 gap-2" data-testid="gallery-grid">
            {items.map((item) => (
              <button
                key={item.path}
                type="button"
                onClick={() => pick(item)}
                title={fileName(item.path)}
                className="aspect-square overflow-hidden rounded-lg border border-slate-200 bg-slate-50 hover:ring-2 hover:ring-accent-500 focus-visible:ring-2 focus-visible:ring-accent-500 dark:border-slate-700 dark:bg-slate-800"
              >
                <img src={item.url} alt={fileName(item.path)} loading="lazy" decoding="async" className="h-full w-full object-cover" />
              </button>
            ))}
          </div>
        )}
      </div>
      {onPickFile && (
        <DialogFooter>
          <button
            type="button"
            onClick={() => {
              onClose()
              onPickFile()
            }}
            className={DIALOG_BUTTON}
          >
            Pick a file…
          </button>
        </DialogFooter>
      )}
    </ModalFrame>
  )
}
