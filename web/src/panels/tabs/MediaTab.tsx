// The Media tab: uploaded gifs, video and audio, inserted at the caret with a click, and the
// seven GIFs that come with the app, stored as a page's own file when first used.

import type { Editor } from '@tiptap/core'
import { useState } from 'react'
import { assetSrc, fileName, useAssetsDir } from '../../editor/saving/assets'
import { chooseFiles, insertAtCaret, insertPicture } from '../../editor/saving/pictures'
import { FilmIcon, MusicIcon } from '../../editor/icons'
import { backend } from '../../shell/backend'
import { mediaGroups, PRESET_GIFS } from '../assets'
import { TrashSmallIcon } from '../icons'
import { DropArea, ListActions, SectionTitle, TabTitle } from './parts'
import { importingText, useAssetList, useUploads } from './uploads'

const MEDIA_ACCEPT = 'image/*,video/*,audio/*,.mp4,.m4v,.webm,.mkv,.mov,.avi,.wmv,.mpg,.mpeg,.ogv,.av1,.flac,.opus'

export default function MediaTab({ editor, reportError }: { editor: Editor; reportError: (e: unknown) => void }) {
  const { paths, reload } = useAssetList()
  const { running, upload } = useUploads(reload)
  const [inserting, setInserting] = useState<string | null>(null)
  const dir = useAssetsDir()
  const groups = paths === null ? null : mediaGroups(paths)

  const insertMedia = (path: string, kind: 'video' | 'audio') => insertAtCaret(editor, { type: 'media', attrs: { kind, src: path } })

  const remove = (path: string) => void backend.deleteAsset(path).catch(() => undefined).then(reload)

  // One preset at a time: read from the page's own files, stored as "preset-<name>.gif".
  const insertPreset = async (name: string) => {
    if (inserting) return
    setInserting(name)
    try {
      const response = await fetch(`/app-gifs/${encodeURIComponent(name)}`)
      if (!response.ok) throw new Error(`Couldn't read ${name}.`)
      const bytes = new Uint8Array(await response.arrayBuffer())
      insertPicture(editor, await backend.saveAsset(bytes, 'gif', `preset-${name.replace(/\.gif$/i, '')}`))
      reload()
    } catch (error) {
      reportError(error)
    } finally {
      setInserting(null)
    }
  }

  const item = (path: string, onInsert: () => void, icon: React.ReactNode) => (
    <div key={path} className="group flex items-center gap-1.5 rounded-md px-1 hover:bg-slate-100 dark:hover:bg-slate-800">
      <button type="button" className="flex min-w-0 flex-1 items-center gap-1.5 py-1 text-left text-xs" title={fileName(path)} onMouseDown={(e) => e.preventDefault()} onClick={onInsert} data-testid="media-item">
        {icon}
        <span className="truncate">{fileName(path)}</span>
      </button>
      <button type="button" onClick={() => remove(path)} title={`Move ${fileName(path)} to the Recycle Bin`} aria-label={`Move ${fileName(path)} to the Recycle Bin`} className="rounded p-0.5 text-red-600 opacity-0 group-hover:opacity-100 focus:opacity-100 dark:text-red-400">
        <TrashSmallIcon />
      </button>
    </div>
  )

  const thumb = (path: string) =>
    dir === null ? null : <img src={assetSrc(path, dir) ?? ''} alt="" loading="lazy" className="h-6 w-6 shrink-0 rounded object-cover" />

  return (
    <DropArea onFiles={upload}>
      <div data-testid="media-panel">
        <TabTitle
          actions={<ListActions addLabel="Add media" addTitle="Add media (images, video, audio) — uploads run in the background" onAdd={() => void chooseFiles(MEDIA_ACCEPT).then(upload)} onRefresh={reload} />}
        >
          Media
        </TabTitle>
        {running > 0 && <p className="mb-2 text-xs text-slate-500 dark:text-slate-400">{importingText(running)}</p>}
        {groups === null ? (
          <p className="text-xs text-slate-500 dark:text-slate-400">Loading…</p>
        ) : groups.gifs.length + groups.video.length + groups.audio.length === 0 ? (
          <p className="text-xs leading-relaxed text-slate-500 dark:text-slate-400">No uploads yet — use + to add gifs, video, or audio. Preset gifs are below.</p>
        ) : (
          <>
            {groups.gifs.length > 0 && (
              <>
                <SectionTitle>Gifs</SectionTitle>
                {groups.gifs.map((path) => item(path, () => insertPicture(editor, path), thumb(path)))}
              </>
            )}
            {groups.video.length > 0 && (
              <>
                <SectionTitle>Video</SectionTitle>
                {groups.video.map((path) => item(path, () => insertMedia(path, 'video'), <FilmIcon />))}
              </>
            )}
            {groups.audio.length > 0 && (
              <>
                <SectionTitle>Audio</SectionTitle>
                {groups.audio.map((path) => item(path, () => insertMedia(path, 'audio'), <MusicIcon />))}
              </>
            )}
          </>
        )}
        <SectionTitle>Preset gifs</SectionTitle>
        <div className="grid grid-cols-2 gap-1.5">
          {PRESET_GIFS.map((name) => (
            <button
              key={name}
              type="button"
              title={name.replace(/\.gif$/i, '')}
              disabled={inserting !== null}
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => void insertPreset(name)}
              className="relative aspect-[4/3] overflow-hidden rounded-md border border-slate-200 bg-slate-50 hover:ring-2 hover:ring-accent-400 disabled:cursor-wait dark:border-slate-700 dark:bg-slate-800"
              data-testid="preset-gif"
            >
              <img src={`/app-gifs/${encodeURIComponent(name)}`} alt={name.replace(/\.gif$/i, '')} loading="lazy" className="h-full w-full object-cover" />
              {inserting === name && <span className="absolute inset-0 flex items-center justify-center bg-white/80 text-xs dark:bg-slate-900/80">Inserting…</span>}
            </button>
          ))}
        </div>
      </div>
    </DropArea>
  )
}
