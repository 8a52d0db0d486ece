// Where stored files are shown from: "assets/…" paths resolve against the assets folder, which
// the backend names once per page load.

import { useSyncExternalStore } from 'react'
import { backend } from '../../shell/backend'
import { fileUrl, resolveAssetPath } from '../../shell/assetUrl'

let assetsDir: string | null = null
let request: Promise<string> | null = null
const listeners = new Set<() => void>()

export function loadAssetsDir(): Promise<string> {
  request ??= backend.getAssetsDir().then(
    (dir) => {
      assetsDir = dir
      listeners.forEach((listener) => listener())
      return dir
    },
    (error: unknown) => {
      request = null
      throw error
    },
  )
  return request
}

export function currentAssetsDir(): string | null {
  return assetsDir
}

/** The address the page can load a body's picture or media file from; null until the folder is known. */
export function assetSrc(src: string, dir: string | null = assetsDir): string | null {
  if (!src.startsWith('assets/')) return src
  if (dir === null) return null
  return fileUrl(resolveAssetPath(src, dir))
}

export function useAssetsDir(): string | null {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener)
      if (assetsDir === null) void loadAssetsDir().catch(() => undefined)
      return () => listeners.delete(listener)
    },
    () => assetsDir,
  )
}

/** The last part of a path, for placeholders and messages. */
export function fileName(src: string): string {
  const clean = src.split(/[?#]/)[0]
  return decodeURIComponent(clean.slice(clean.lastIndexOf('/') + 1)) || src
}

/** The extension a stored file gets from its type: letters and digits only, "png" when missing. */
export function extensionFor(file: { type: string }): string {
  const subtype = file.type.split('/')[1]?.split(/[+;]/)[0] ?? ''
  return subtype.replace(/[^a-z0-9]/gi, '').toLowerCase() || 'png'
}
