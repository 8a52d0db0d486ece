// What the Recycle Bin screen shows and how it orders and selects its rows. Pure functions;
// the dialog only wires them to the backend.
import type { TrashEntry } from '../shell/types'
import { displayTitle, formatBytes } from '../shell/format'

const DAY_MS = 86_400_000

const IMAGE_EXTENSIONS = ['png', 'jpg', 'jpeg', 'webp', 'bmp', 'svg', 'avif', 'ico']
const AUDIO_EXTENSIONS = ['mp3', 'wav', 'ogg', 'm4a', 'flac', 'aac', 'opus', 'wma']
/** Files that get a thumbnail and a preview: the still images and GIFs. */
const THUMBNAIL_EXTENSIONS = [...IMAGE_EXTENSIONS, 'gif']

function extensionOf(entry: TrashEntry): string {
  const name = entry.file || entry.original || entry.title
  const base = name.slice(name.lastIndexOf('/') + 1)
  const dot = base.lastIndexOf('.')
  return dot > 0 ? base.slice(dot + 1).toLowerCase() : ''
}

export function isNotebook(entry: TrashEntry): boolean {
  return entry.kind === 'folder'
}

export function isFile(entry: TrashEntry): boolean {
  return entry.kind === 'asset'
}

export function isImageFile(entry: TrashEntry): boolean {
  return isFile(entry) && THUMBNAIL_EXTENSIONS.includes(extensionOf(entry))
}

/** Pages and image files can be previewed; notebooks and other files cannot. */
export function hasPreview(entry: TrashEntry): boolean {
  return entry.kind === '' || isImageFile(entry)
}

export function typeLabel(entry: TrashEntry): string {
  if (isNotebook(entry)) return 'Notebook'
  if (!isFile(entry)) return 'Page'
  const ext = extensionOf(entry)
  if (ext === 'gif') return 'GIF'
  if (IMAGE_EXTENSIONS.includes(ext)) return 'Image'
  if (AUDIO_EXTENSIONS.includes(ext)) return 'Audio'
  return 'Video'
}

/** Whole days until the item expires, rounded up and never below 0; null when the date is unreadable. */
export function daysLeft(expiresAt: string, now: number): number | null {
  if (!expiresAt) return null
  const at = Date.parse(expiresAt)
  if (Number.isNaN(at)) return null
  return Math.max(0, Math.ceil((at - now) / DAY_MS))
}

export function expiryText(days: number | null): string {
  if (days === null) return '—'
  if (days === 0) return 'today'
  return `${days} ${days === 1 ? 'day' : 'days'}`
}

/** The line under the title: the subject and, for notebooks, how many pages lie in the bin with it. */
export function secondLine(entry: TrashEntry): string {
  const parts: string[] = []
  if (entry.subject) parts.push(entry.subject)
  if (isNotebook(entry)) parts.push(`${entry.pageCount} ${entry.pageCount === 1 ? 'page' : 'pages'}`)
  return parts.join(' · ')
}

export type SortColumn = 'name' | 'type' | 'deleted' | 'size' | 'expires'
export type SortDirection = 'asc' | 'desc'
export interface SortOrder {
  column: SortColumn
  direction: SortDirection
}

export const COLUMNS: { id: SortColumn; label: string }[] = [
  { id: 'name', label: 'Name' },
  { id: 'type', label: 'Type' },
  { id: 'deleted', label: 'Date deleted' },
  { id: 'size', label: 'Size' },
  { id: 'expires', label: 'Expires in' },
]

export const INITIAL_SORT: SortOrder = { column: 'deleted', direction: 'desc' }

/** The active column reverses; another one starts ascending for text columns, descending for the rest. */
export function nextSort(current: SortOrder, column: SortColumn): SortOrder {
  if (current.column === column) return { column, direction: current.direction === 'asc' ? 'desc' : 'asc' }
  return { column, direction: column === 'name' || column === 'type' ? 'asc' : 'desc' }
}

const nameCollator = new Intl.Collator(undefined, { sensitivity: 'base' })

function compareBy(column: SortColumn, now: number): (a: TrashEntry, b: TrashEntry) => number {
  switch (column) {
    case 'name':
      return (a, b) => nameCollator.compare(displayTitle(a.title), displayTitle(b.title))
    case 'type':
      return (a, b) => nameCollator.compare(typeLabel(a), typeLabel(b))
    case 'deleted':
      return (a, b) => (a.deletedAt < b.deletedAt ? -1 : a.deletedAt > b.deletedAt ? 1 : 0)
    case 'size':
      return (a, b) => a.size - b.size
    case 'expires':
      return (a, b) => (daysLeft(a.expiresAt, now) ?? 0) - (daysLeft(b.expiresAt, now) ?? 0)
  }
}

/** A sorted copy; ties keep the order the backend gave. */
export function sortEntries(entries: readonly TrashEntry[], order: SortOrder, now: number): TrashEntry[] {
  const compare = compareBy(order.column, now)
  const sign = order.direction === 'asc' ? 1 : -1
  return [...entries].sort((a, b) => sign * compare(a, b))
}

export interface Selection {
  ids: ReadonlySet<string>
  /** The row a Shift range starts from: the last one clicked. */
  anchor: string | null
}

export const EMPTY_SELECTION: Selection = { ids: new Set(), anchor: null }

export interface ClickModifiers {
  toggle: boolean
  range: boolean
}

/** A click on a row: alone it selects that row, with Ctrl it toggles it, with Shift it selects the range from the anchor. */
export function clickRow(selection: Selection, id: string, order: readonly string[], modifiers: ClickModifiers): Selection {
  if (modifiers.range && selection.anchor !== null) {
    const from = order.indexOf(selection.anchor)
    const to = order.indexOf(id)
    if (from >= 0 && to >= 0) {
      const [start, end] = from <= to ? [from, to] : [to, from]
      return { ids: new Set(order.slice(start, end + 1)), anchor: selection.anchor }
    }
  }
  if (modifiers.toggle) return toggleRow(selection, id)
  return { ids: new Set([id]), anchor: id }
}

/** A row's checkbox: adds or removes that row only. */
export function toggleRow(selection: Selection, id: string): Selection {
  const ids = new Set(selection.ids)
  if (ids.has(id)) ids.delete(id)
  else ids.add(id)
  return { ids, anchor: id }
}

/** The header checkbox: selects every row, or clears when all are selected already. */
export function toggleAll(selection: Selection, order: readonly string[]): Selection {
  const all = order.length > 0 && order.every((id) => selection.ids.has(id))
  return all ? EMPTY_SELECTION : { ids: new Set(order), anchor: selection.anchor }
}

/** Drops ids that are no longer listed. */
export function withoutIds(selection: Selection, gone: ReadonlySet<string>): Selection {
  const ids = new Set([...selection.ids].filter((id) => !gone.has(id)))
  return { ids, anchor: selection.anchor !== null && gone.has(selection.anchor) ? null : selection.anchor }
}

/** "Restore" or "Restore (3)". */
export function actionLabel(label: string, selected: number): string {
  return selected > 1 ? `${label} (${selected})` : label
}

export function restoredMessage(restored: readonly TrashEntry[]): string {
  if (restored.length === 1) return `Restored “${displayTitle(restored[0].title)}”.`
  return `Restored ${restored.length} items.`
}

export interface Confirmation {
  title: string
  message: string
}

export function deleteConfirmation(items: readonly TrashEntry[]): Confirmation {
  const title =
    items.length === 1 ? `Delete “${displayTitle(items[0].title)}” forever?` : `Delete ${items.length} items forever?`
  let message = ''
  const pages = items.filter(isNotebook).reduce((sum, item) => sum + item.pageCount, 0)
  if (pages > 0) {
    const notebook = items.length > 1 ? 'notebooks' : 'notebook'
    message += `${pages} ${pages === 1 ? 'page' : 'pages'} inside the ${notebook} will be deleted too. `
  }
  if (items.some(isFile)) message += 'Pages that still use a deleted image or media file will show it as missing. '
  message += 'This cannot be undone.'
  return { title, message }
}

export function emptyConfirmation(count: number): Confirmation {
  return {
    title: 'Empty the Recycle Bin?',
    message: `${count} ${count === 1 ? 'item' : 'items'} will be deleted forever. This cannot be undone.`,
  }
}

/** "3 items · 1.2 MB · 2 selected". */
export function footerSummary(entries: readonly TrashEntry[], selected: number): string {
  const count = entries.length
  const total = entries.reduce((sum, entry) => sum + entry.size, 0)
  let text = `${count} ${count === 1 ? 'item' : 'items'} · ${formatBytes(total)}`
  if (selected > 0) text += ` · ${selected} selected`
  return text
}

/** A page body as plain text for the preview pane. */
export function previewText(body: string, truncated: boolean): string {
  const text = body
    .replace(/!\[[^\]]*\]\([^)]*\)/g, '[image]')
    .replace(/<img\b[^>]*>/gi, '[image]')
    .replace(/\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/<[^>]+>/g, '')
    .replace(/&emsp;|&nbsp;|&#32;|&#9;/g, ' ')
    .replace(/\n{3,}/g, '\n\n')
    .trim()
  if (!text) return 'This page is empty.'
  return truncated ? `${text} …` : text
}
