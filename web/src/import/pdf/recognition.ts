// Text recognition results turned into page lines, and the names of imported PDFs.

import type { TextLine } from '../../shell/types'
import type { Line } from './layout'

export function titleFromPdfName(name: string): string {
  const title = name.replace(/\.pdf$/i, '').replace(/[#$]/g, '').trim()
  return Array.from(title || 'Imported PDF')
    .slice(0, 120)
    .join('')
}

/** Whether recognised text reads as words rather than noise from a drawing. */
export function looksLikeText(lines: TextLine[]): boolean {
  const text = lines.map((l) => l.text).join(' ')
  const words = text.split(/\s+/).filter((word) => (word.match(/[\p{L}\p{N}]/gu)?.length ?? 0) >= 2)
  const alnum = text.match(/[\p{L}\p{N}]/gu)?.length ?? 0
  const visible = text.replace(/\s/g, '').length
  return words.length >= 3 && alnum >= 8 && alnum >= 0.6 * visible
}

/** Recognised lines (pixels of a picture drawn at `scale`, placed at `origin`) as page lines. */
export function recognisedLines(items: TextLine[], scale: number, origin = { x: 0, y: 0 }): Line[] {
  return items
    .filter((item) => item.text.trim() !== '')
    .map((item) => {
      const x0 = origin.x + item.x / scale
      const top = origin.y + item.y / scale
      const size = item.height / scale
      const runs = [{ text: item.text.trim(), bold: false, italic: false }]
      return { x0, x1: x0 + item.width / scale, top, base: top + size, size, runs, cells: [{ x0, x1: x0 + item.width / scale, runs }] }
    })
}

