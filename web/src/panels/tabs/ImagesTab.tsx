// The Images tab: every stored picture, inserted at the caret with a click; uploads by dropping
// files here or with the add button; a picture moves to the Recycle Bin with its delete button.

import type { Editor } from '@tiptap/core'
import { assetSrc, fileName, useAssetsDir } from '../../editor/saving/assets'
import { chooseFiles, insertPicture } from '../../editor/saving/pictures'
import { backend } from '../../shell/backend'
import { galleryImages } from '../../settings/gallery'
import { TrashSmallIcon } from '../icons'
import { DropArea, ListActions, TabTitle } from './parts'
import { importingText, useAssetList, useUploads } from './uploads'

export default function ImagesTab({ editor }: { editor: Editor }) {
  const { paths, reload } = useAssetList()
  const { running, upload } = useUploads(reload)
  const dir = useAssetsDir()
  const images = paths === null ? null : galleryImages(paths)

  const remove = (path: string) => {
    // The list is read again whatever the outcome.
    void backend.deleteAsset(path).catch(() => undefined).then(reload)
  }

  return (
    <DropArea onFiles={upload}>
      <div data-testid="images-panel">
        <TabTitle
          actions={<ListActions addLabel="Add images" addTitle="Add images — uploads run in the background" onAdd={() => void chooseFiles('image/*').then(upload)} onRefresh={reload} />}
        >
          Images
        </TabTitle>
        {running > 0 && <p className="mb-2 text-xs text-slate-500 dark:text-slate-400">{importingText(running)}</p>}
        {images === null ? (
          <p className="text-xs text-slate-500 dark:text-slate-400">Loading…</p>
        ) : images.length === 0 ? (
          <p className="text-xs leading-relaxed text-slate-500 dark:text-slate-400">No images yet. Paste, drop, or insert an image and it&apos;ll show up here.</p>
        ) : (
          <div className="grid grid-cols-2 gap-1.5">
            {images.map((path) => (
              <div key={path} className="group relative aspect-square overflow-hidden rounded-md border border-slate-200 bg-slate-50 dark:border-slate-700 dark:bg-slate-800">
                <button type="button" className="h-full w-full" title={fileName(path)} onMouseDown={(e) => e.preventDefault()} onClick={() => insertPicture(editor, path)} data-testid="image-tile">
                  {dir !== null && <img src={assetSrc(path, dir) ?? ''} alt={fileName(path)} loading="lazy" decoding="async" className="h-full w-full object-cover" />}
                </button>
                <button
                  type="button"
                  onClick={() => remove(path)}
                  title={`Move ${fileName(path)} to the Recycle Bin`}
                  aria-label={`Move ${fileName(path)} to the Recycle Bin`}
                  className="absolute right-1 top-1 rounded bg-white/90 p-0.5 text-red-600 opacity-0 shadow group-hover:opacity-100 focus:opacity-100 dark:bg-slate-900/90 dark:text-red-400"
                >
                  <TrashSmallIcon />
                </button>
              </div>
            ))}
          </div>
        )}
      </div>
    </DropArea>
  )
}
