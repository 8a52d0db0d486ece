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

interface DateTimeFormats {
  day: Intl.DateTimeFormat
  time: Intl.DateTimeFormat
  /** Timestamp → text: a grid of thousands of cards asks for the same few texts again on every scroll. */
  texts: Map<string, string>
}

const MAX_CACHED_TEXTS = 50000
const formatsByLocale = new Map<string, DateTimeFormats>()

// Building a formatter costs far more than using one, and toLocaleDateString builds one per call.
function formatsFor(locale: string | undefined): DateTimeFormats {
  const key = locale ?? ''
  let formats = formatsByLocale.get(key)
  if (!formats) {
    formats = {
      day: new Intl.DateTimeFormat(locale, { year: 'numeric', month: 'short', day: 'numeric' }),
      time: new Intl.DateTimeFormat(locale, { hour: '2-digit', minute: '2-digit' }),
      texts: new Map(),
    }
    formatsByLocale.set(key, formats)
  }
  return formats
}

/** Local medium date and the hour and minute: "Mar 1, 2025 · 09:30". */
export function formatDateTime(timestamp: string, locale?: string): string {
  if (!timestamp) return ''
  const formats = formatsFor(locale)
  const known = formats.texts.get(timestamp)
  if (known !== undefined) return known
  const date = new Date(timestamp)
  const text = Number.isNaN(date.getTime()) ? timestamp : `${formats.day.format(date)} · ${formats.time.format(date)}`
  if (formats.texts.size >= MAX_CACHED_TEXTS) formats.texts.clear()
  formats.texts.set(timestamp, text)
  return text
}

/** An empty or blank title shows as "Untitled". */
export function displayTitle(title: string | null | undefined): string {
  return title && title.trim() ? title : 'Untitled'
}
