// Pictures found inside documents: stored once each through the caller's asset callback and
// written as Markdown images.

import type { Warnings } from './markdown'

/** Stores a picture's bytes under an extension and answers the stored path ("assets/…"). */
export type SaveAsset = (bytes: Uint8Array, ext: string) => Promise<string>

const SHOWN_FORMATS = new Set(['png', 'jpg', 'jpeg', 'gif', 'bmp', 'webp', 'svg'])

/** English Metric Units per CSS pixel. */
const EMU_PER_PIXEL = 9525

export function pictureWidth(emu: number): number {
  return Math.min(4000, Math.max(40, Math.round(emu / EMU_PER_PIXEL)))
}

export function pictureMarkdown(path: string, widthPx?: number): string {
  return widthPx === undefined ? `![](${path})` : `![](${path} "${widthPx}")`
}

export function extensionOf(name: string): string {
  const slash = name.lastIndexOf('/')
  const base = name.slice(slash + 1)
  const dot = base.lastIndexOf('.')
  return dot < 0 ? '' : base.slice(dot + 1).toLowerCase()
}

/** The pictures of one import: each part stored once, however often the document shows it. */
export class PictureStore {
  private stored = new Map<string, Promise<string>>()

  constructor(
    private readonly saveAsset: SaveAsset,
    private readonly warnings: Warnings,
  ) {}

  /**
   * The Markdown of the picture in part `key` (read by `read` on first use), or null when its
   * format can't be shown (with a warning) or its bytes are missing.
   */
  async picture(key: string, read: () => Promise<Uint8Array | null>, widthEmu?: number): Promise<string | null> {
    const ext = extensionOf(key)
    if (!SHOWN_FORMATS.has(ext)) {
      this.warnings.add(`An image in a format the app can't show (.${ext || '?'}) was skipped.`)
      return null
    }
    let path = this.stored.get(key)
    if (!path) {
      const bytes = await read()
      if (!bytes) return null
      path = this.saveAsset(bytes, ext === 'jpeg' ? 'jpg' : ext)
      this.stored.set(key, path)
    }
    const width = widthEmu !== undefined && Number.isFinite(widthEmu) && widthEmu > 0 ? pictureWidth(widthEmu) : undefined
    return pictureMarkdown(await path, width)
  }
}
