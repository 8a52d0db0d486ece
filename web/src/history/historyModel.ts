// What the page history dialog shows, apart from the components that draw it.

import { previewText } from '../settings/recycleBin'
import type { PageVersion } from '../shell/types'

/** A page body as the dialog compares and shows it: plain text, pictures as "[image]". */
export function readableText(body: string): string {
  return body.trim() ? previewText(body, false) : ''
}

function localDay(date: Date): number {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime()
}

/** The heading of a day's versions: "Today", "Yesterday" or the date. */
export function dayHeading(at: string, now: Date, locale?: string): string {
  const date = new Date(at)
  if (Number.isNaN(date.getTime())) return at
  const days = Math.round((localDay(now) - localDay(date)) / 86_400_000)
  if (days === 0) return 'Today'
  if (days === 1) return 'Yesterday'
  return new Intl.DateTimeFormat(locale, { weekday: 'long', year: 'numeric', month: 'long', day: 'numeric' }).format(date)
}

/** The time of day a version was recorded, "09:30". */
export function timeOfDay(at: string, locale?: string): string {
  const date = new Date(at)
  return Number.isNaN(date.getTime()) ? at : new Intl.DateTimeFormat(locale, { hour: '2-digit', minute: '2-digit' }).format(date)
}

export interface DayGroup {
  heading: string
  versions: PageVersion[]
}

/** The versions, newest first, under one heading per day. */
export function groupByDay(versions: readonly PageVersion[], now: Date, locale?: string): DayGroup[] {
  const groups: DayGroup[] = []
  for (const version of versions) {
    const heading = dayHeading(version.at, now, locale)
    const last = groups[groups.length - 1]
    if (last && last.heading === heading) last.versions.push(version)
    else groups.push({ heading, versions: [version] })
  }
  return groups
}

/** The version next to the selected one in the list (for the arrow keys), or the same. */
export function neighbour(versions: readonly PageVersion[], selected: string | null, step: 1 | -1): string | null {
  if (versions.length === 0) return null
  const index = versions.findIndex((v) => v.version === selected)
  if (index < 0) return versions[0].version
  return versions[Math.min(versions.length - 1, Math.max(0, index + step))].version
}

/** "12 words added · 3 removed", or that nothing differs. */
export function changeSummary(added: number, removed: number, titleChanged: boolean): string {
  if (added === 0 && removed === 0 && !titleChanged) return 'Same text as now'
  const parts: string[] = []
  if (titleChanged) parts.push('title changed')
  if (added) parts.push(`${added} ${added === 1 ? 'word' : 'words'} added since`)
  if (removed) parts.push(`${removed} ${removed === 1 ? 'word' : 'words'} removed since`)
  const text = parts.join(' · ')
  return text.charAt(0).toUpperCase() + text.slice(1)
}
