// Small shared helpers for what screens show: errors, sizes, dates and titles.

/** Text to show for a failure: backend errors are already sentences. */
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error
  if (error instanceof Error) return error.message
  return String(error)
}

const BYTE_UNITS = ['KB', 'MB', 'GB', 'TB']

/** 512 B, 1.5 MB, 120 KB: one decimal below 100, none from 100 up. */
export function formatBytes(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`
  let value = bytes / 1024
  let unit = 0
  while (value >= 1024 && unit < BYTE_UNITS.length - 1) {
    value /= 1024
    unit++
  }
  const shown = value >= 100 ? Math.round(value).toString() : value.toFixed(1)
  return `${shown} ${BYTE_UNITS[unit]}`
}

/** Local medium date and the hour and minute: "Mar 1, 2025 · 09:30". */
export function formatDateTime(timestamp: string, locale?: string): string {
  if (!timestamp) return ''
  const date = new Date(timestamp)
  if (Number.isNaN(date.getTime())) return timestamp
  const day = date.toLocaleDateString(locale, { year: 'numeric', month: 'short', day: 'numeric' })
  const time = date.toLocaleTimeString(locale, { hour: '2-digit', minute: '2-digit' })
  return `${day} · ${time}`
}

/** An empty or blank title shows as "Untitled". */
export function displayTitle(title: string | null | undefined): string {
  return title && title.trim() ? title : 'Untitled'
}
