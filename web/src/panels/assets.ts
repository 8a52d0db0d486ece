// Which stored files the Images and Media tabs show, and where.

import { fileName } from '../editor/saving/assets'
import { GALLERY_EXTENSIONS } from '../settings/gallery'

export const AUDIO_EXTENSIONS = ['mp3', 'wav', 'ogg', 'm4a', 'flac', 'aac', 'opus', 'wma']

export function extension(path: string): string {
  const name = fileName(path)
  const dot = name.lastIndexOf('.')
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : ''
}


export interface MediaGroups {
  gifs: string[]
  video: string[]
  audio: string[]
}

/** Uploads for the Media tab: gifs (not the presets), audio, and everything else as video. */
export function mediaGroups(paths: readonly string[]): MediaGroups {
  const groups: MediaGroups = { gifs: [], video: [], audio: [] }
  for (const path of paths) {
    const ext = extension(path)
    if (ext === 'gif') {
      if (!fileName(path).startsWith('preset-')) groups.gifs.push(path)
    } else if (AUDIO_EXTENSIONS.includes(ext)) groups.audio.push(path)
    else if (!GALLERY_EXTENSIONS.has(ext)) groups.video.push(path)
  }
  return groups
}

/** The extension "save_asset_raw" is given for a file: letters and digits only, "bin" when none. */
export function uploadExtension(name: string): string {
  const dot = name.lastIndexOf('.')
  const ext = dot > 0 ? name.slice(dot + 1).replace(/[^a-z0-9]/gi, '') : ''
  return ext || 'bin'
}

/** The seven GIFs packaged with the page. */
export const PRESET_GIFS = [
  'Dance Dancing GIF.gif',
  'Dance Party Dancing GIF.gif',
  'Excited Happy Birthday GIF.gif',
  'gif.gif',
  'Goat Bleating GIF.gif',
  'Happy Cat GIF.gif',
  'Party Congrats GIF.gif',
]
