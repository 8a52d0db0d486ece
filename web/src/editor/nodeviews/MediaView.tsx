// A video or audio file from the assets folder, with the player's controls and its name.

import { NodeViewWrapper, type NodeViewProps } from '@tiptap/react'
import { useState } from 'react'
import { assetSrc, fileName, useAssetsDir } from '../saving/assets'
import { FilmIcon, MusicIcon } from '../icons'

const FORMATS = ' — the built-in player supports MP4 (H.264), WebM, and Ogg. Convert it to one of those, or the file may have been moved.'

export function mediaFailureText(src: string): string {
  const name = fileName(src)
  const dot = name.lastIndexOf('.')
  const ext = dot > 0 ? name.slice(dot + 1) : ''
  return `Can't play this file${ext ? ` (.${ext})` : ''}${FORMATS}`
}

export function MediaView({ node, selected }: NodeViewProps) {
  const { kind, src } = node.attrs as { kind: 'video' | 'audio'; src: string }
  const dir = useAssetsDir()
  const url = assetSrc(src, dir)
  const [failed, setFailed] = useState(false)
  const name = fileName(src)

  return (
    <NodeViewWrapper className={`media-node my-3 ${selected ? 'rounded-md outline-2 outline-accent-500' : ''}`} data-drag-handle>
      {failed ? (
        <div className="rounded-md border border-dashed border-slate-300 px-4 py-3 text-sm text-slate-500 dark:border-slate-600 dark:text-slate-400" contentEditable={false}>
          <div className="mb-1 [&>svg]:h-6 [&>svg]:w-6">{kind === 'audio' ? <MusicIcon /> : <FilmIcon />}</div>
          <div className="font-medium text-slate-700 dark:text-slate-200">{name}</div>
          <div>{mediaFailureText(src)}</div>
        </div>
      ) : (
        <div contentEditable={false}>
          {url !== null &&
            (kind === 'audio' ? (
              <audio src={url} controls preload="metadata" className="w-full" onError={() => setFailed(true)} />
            ) : (
              <video src={url} controls preload="metadata" className="max-h-[70vh] max-w-full rounded-md" onError={() => setFailed(true)} />
            ))}
          <div className="mt-1 text-xs text-slate-500 dark:text-slate-400">{name}</div>
        </div>
      )}
    </NodeViewWrapper>
  )
}
