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

/** Where a picture's bytes come from: the parts of the document's package. */
export interface PictureSource {
  has(part: string): boolean
  bytes(part: string): Promise<Uint8Array | null>
}

/**
 * The pictures of one import: each part stored once, however often the document shows it.
 * Storing runs beside the conversion: the Markdown gets a placeholder at once, and
 * `withPaths` puts the stored paths in when every picture is stored. Pictures are handed to
 * `saveAsset` in the order the document first shows them.
 */
export class PictureStore {
  /** Marks a placeholder; NUL never occurs in text read from XML, and the random part keeps
   * any other input from forging one. */
  private readonly mark = `\u0000picture-${Math.random().toString(36).slice(2)}-`
  private readonly slots = new Map<string, number>()
  private readonly saves: Promise<string>[] = []
  /** Settles once the latest picture has been handed to `saveAsset`. */
  private lastHandedOver: Promise<unknown> = Promise.resolve()

  constructor(
    private readonly source: PictureSource,
    private readonly saveAsset: SaveAsset,
    private readonly warnings: Warnings,
  ) {}

  /**
   * The Markdown of the picture in `part`, or null when its format can't be shown (with a
   * warning) or the part is missing.
   */
  picture(part: string, widthEmu?: number): string | null {
    const ext = extensionOf(part)
    if (!SHOWN_FORMATS.has(ext)) {
      this.warnings.add(`An image in a format the app can't show (.${ext || '?'}) was skipped.`)
      return null
    }
    let slot = this.slots.get(part)
    if (slot === undefined) {
      if (!this.source.has(part)) return null
      slot = this.saves.length
      this.slots.set(part, slot)
      this.saves.push(this.store(part, ext === 'jpeg' ? 'jpg' : ext))
    }
    const width = widthEmu !== undefined && Number.isFinite(widthEmu) && widthEmu > 0 ? pictureWidth(widthEmu) : undefined
    return pictureMarkdown(`${this.mark}${slot}\u0000`, width)
  }

  private store(part: string, ext: string): Promise<string> {
    const bytes = this.source.bytes(part)
    // The path travels wrapped, so that `handedOver` settles when the save has started
    // rather than when it has finished: saves overlap, their order stays the document's.
    const handedOver = Promise.all([bytes, this.lastHandedOver]).then(([data]) => {
      if (!data) throw new Error("This file is damaged (one of its parts can't be read).")
      return { path: this.saveAsset(data, ext) }
    })
    this.lastHandedOver = handedOver.catch(() => undefined)
    const path = handedOver.then((started) => started.path)
    // A failure is reported by `withPaths`; until then it is not an unhandled one.
    path.catch(() => undefined)
    return path
  }

  /** The Markdown with the stored pictures' paths in place of their placeholders. */
  async withPaths(markdown: string): Promise<string> {
    if (this.saves.length === 0) return markdown
    const paths = await Promise.all(this.saves)
    return markdown.replace(new RegExp(`${this.mark}(\\d+)\u0000`, 'g'), (_, slot: string) => paths[Number(slot)])
  }
}
