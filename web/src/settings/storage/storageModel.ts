// What the Storage section says about the storage report: category labels, hints, units,
// colours, shares and the Recycle Bin row's second line.

import { formatBytes } from '../../shell/format'
import type { StorageCategory, StorageUsage } from '../../shell/types'

export interface CategoryInfo {
  id: string
  label: string
  hint: string
  unit: [singular: string, plural: string]
  color: { light: string; dark: string }
}

export const CATEGORIES: readonly CategoryInfo[] = [
  { id: 'pages', label: 'Pages', hint: "Pages that aren't inside a notebook", unit: ['page', 'pages'], color: { light: '#2a78d6', dark: '#3987e5' } },
  { id: 'notebooks', label: 'Notebooks', hint: 'Notebooks together with the pages inside them', unit: ['notebook', 'notebooks'], color: { light: '#eb6834', dark: '#d95926' } },
  { id: 'images', label: 'Images', hint: 'Pasted, uploaded and imported pictures', unit: ['image', 'images'], color: { light: '#1baf7a', dark: '#199e70' } },
  { id: 'media', label: 'Media', hint: 'GIFs, video and audio', unit: ['file', 'files'], color: { light: '#eda100', dark: '#c98500' } },
  { id: 'trash', label: 'Recycle Bin', hint: 'Deleted pages, notebooks, images and media, kept for 30 days', unit: ['item', 'items'], color: { light: '#e87ba4', dark: '#d55181' } },
  { id: 'other', label: 'Other', hint: 'Backgrounds, settings, the search index and the page history', unit: ['file', 'files'], color: { light: '#008300', dark: '#008300' } },
]

export const EMPTY_RING_COLOR = { light: '#e1e0d9', dark: '#334155' }

export const STORAGE_NOTE =
  'Pages are the ones outside a notebook; Notebooks include the pages inside them. Deleted items stay in the Recycle Bin, and keep counting here, until you delete them or 30 days pass.'

/** A report category with what the section shows about it. */
export interface ShownCategory extends CategoryInfo {
  bytes: number
  count: number
}

/** The six categories in their fixed order; one the report left out counts as empty. */
export function shownCategories(usage: StorageUsage): ShownCategory[] {
  return CATEGORIES.map((info) => {
    const found: StorageCategory | undefined = usage.categories.find((c) => c.id === info.id)
    return { ...info, bytes: found?.bytes ?? 0, count: found?.count ?? 0 }
  })
}

/** The rounded percentage of the total, or "<1%" for a category that has bytes but less than 1 %. */
export function shareText(bytes: number, total: number): string {
  if (total <= 0) return '0%'
  const percent = (bytes / total) * 100
  if (bytes > 0 && percent < 1) return '<1%'
  return `${Math.round(percent)}%`
}

/** "1 page", "3 files". */
export function countText(count: number, unit: readonly [string, string]): string {
  return `${count} ${count === 1 ? unit[0] : unit[1]}`
}

/** The Recycle Bin row's second line when there is no message to show. */
export function binSummary(trash: { bytes: number; count: number } | undefined): string {
  if (!trash || trash.count === 0) return 'Nothing deleted'
  return `${trash.count} deleted ${trash.count === 1 ? 'item' : 'items'} · ${formatBytes(trash.bytes)}`
}

/** The chart's accessible name: the total, then each category's label and size. */
export function chartLabel(usage: StorageUsage): string {
  const parts = shownCategories(usage).map((c) => `${c.label} ${formatBytes(c.bytes)}`)
  return `Storage by category. Total ${formatBytes(usage.total)}. ${parts.join(', ')}.`
}

/** A long folder path cut to its last folders behind "…", so it fits one line. */
export function shortenPath(path: string, max = 48): string {
  if (path.length <= max) return path
  const separator = path.includes('\\') && !path.includes('/') ? '\\' : '/'
  const parts = path.split(separator).filter(Boolean)
  let tail = parts.pop() ?? ''
  while (parts.length > 0 && tail.length + parts[parts.length - 1].length + 3 <= max) {
    tail = `${parts.pop()}${separator}${tail}`
  }
  if (tail.length + 2 > max) return `…${tail.slice(tail.length - (max - 1))}`
  return `…${separator}${tail}`
}
