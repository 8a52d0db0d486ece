// Dates in cells and formulas: the forms a cell may hold, and the text the date functions write.
// Every date is local time, so TODAY, DATE and YEAR agree with the calendar the user sees.
// The browser's own parser is not used: it reads almost any text with a number in it as a date
// ("v1.2", "Item 3.5"), and reads other forms differently from one engine to the next.

const MONTHS = ['jan', 'feb', 'mar', 'apr', 'may', 'jun', 'jul', 'aug', 'sep', 'oct', 'nov', 'dec']

/** True when the text names a month by its first three letters (any case). */
export function hasMonthName(text: string): boolean {
  return /\b(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\b/i.test(text)
}

function monthIndex(name: string): number {
  const i = MONTHS.indexOf(name.slice(0, 3).toLowerCase())
  // A longer name must be the month's own ("Marc" is not March).
  if (i < 0) return -1
  const full = ['january', 'february', 'march', 'april', 'may', 'june', 'july', 'august', 'september', 'october', 'november', 'december'][i]
  const lower = name.toLowerCase().replace(/\.$/, '')
  return lower.length === 3 || full.startsWith(lower) || (i === 8 && lower === 'sept') ? i : -1
}

function twoDigitYear(y: number, digits: number): number {
  if (digits > 2) return y
  return y < 50 ? 2000 + y : 1900 + y
}

/** A local timestamp, or null when the parts make no real date or time. */
function localTime(y: number, m: number, d: number, hh = 0, mm = 0, ss = 0): number | null {
  if (m < 0 || m > 11 || d < 1 || d > 31 || hh > 23 || mm > 59 || ss > 59) return null
  const date = new Date(y, m, d, hh, mm, ss)
  // Date rolls 31 February over into March; such a date does not exist.
  if (date.getDate() !== d || date.getMonth() !== m) return null
  if (y >= 0 && y < 100) date.setFullYear(y)
  return date.getTime()
}

const TIME = String.raw`(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?(?:\.\d+)?\s*(am|pm)?(Z|[+-]\d{2}:?\d{2})?)?`

function withTime(y: number, m: number, d: number, hh?: string, mm?: string, ss?: string, ampm?: string, zone?: string): number | null {
  let hours = hh ? Number(hh) : 0
  if (ampm) {
    if (hours < 1 || hours > 12) return null
    hours = (hours % 12) + (ampm.toLowerCase() === 'pm' ? 12 : 0)
  }
  const local = localTime(y, m, d, hours, mm ? Number(mm) : 0, ss ? Number(ss) : 0)
  if (local === null || !zone) return local
  // A time written with its zone names one instant.
  const offset = zone === 'Z' ? 0 : (zone[0] === '-' ? -1 : 1) * (Number(zone.slice(1, 3)) * 60 + Number(zone.slice(-2)))
  const utc = Date.UTC(y, m, d, hours, mm ? Number(mm) : 0, ss ? Number(ss) : 0)
  return utc - offset * 60000
}

const FORMS: { pattern: RegExp; read: (g: string[]) => number | null }[] = [
  // 2024-03-05, 2024/3/5, 2024.03.05, with an optional time
  {
    pattern: new RegExp(String.raw`^(\d{4})([-/.])(\d{1,2})\2(\d{1,2})${TIME}$`, 'i'),
    read: (g) => withTime(Number(g[1]), Number(g[3]) - 1, Number(g[4]), g[5], g[6], g[7], g[8], g[9]),
  },
  // 3/5/2024 (month first), 5.3.2024 and 5-3-2024 (day first), with an optional time
  {
    pattern: new RegExp(String.raw`^(\d{1,2})([-/.])(\d{1,2})\2(\d{2}|\d{4})${TIME}$`, 'i'),
    read: (g) => {
      const y = twoDigitYear(Number(g[4]), g[4].length)
      const [m, d] = g[2] === '/' ? [Number(g[1]), Number(g[3])] : [Number(g[3]), Number(g[1])]
      return withTime(y, m - 1, d, g[5], g[6], g[7], g[8], g[9])
    },
  },
  // 5 Mar 2024, 5-Mar-2024, 5 March, 2024
  {
    pattern: new RegExp(String.raw`^(\d{1,2})[ -]([a-z]{3,9}\.?)[ -,]*(\d{2}|\d{4})${TIME}$`, 'i'),
    read: (g) => {
      const m = monthIndex(g[2])
      return m < 0 ? null : withTime(twoDigitYear(Number(g[3]), g[3].length), m, Number(g[1]), g[4], g[5], g[6], g[7], g[8])
    },
  },
  // Mar 5, 2024, March 5 2024, Mar 5th 2024
  {
    pattern: new RegExp(String.raw`^([a-z]{3,9}\.?)\s+(\d{1,2})(?:st|nd|rd|th)?,?\s+(\d{4})${TIME}$`, 'i'),
    read: (g) => {
      const m = monthIndex(g[1])
      return m < 0 ? null : withTime(Number(g[3]), m, Number(g[2]), g[4], g[5], g[6], g[7], g[8])
    },
  },
  // Mar 2024, March 2024 (the first of the month)
  {
    pattern: /^([a-z]{3,9}\.?)[ -](\d{4})$/i,
    read: (g) => {
      const m = monthIndex(g[1])
      return m < 0 ? null : localTime(Number(g[2]), m, 1)
    },
  },
  // 2024-Mar-05
  {
    pattern: new RegExp(String.raw`^(\d{4})-([a-z]{3,9})-(\d{1,2})${TIME}$`, 'i'),
    read: (g) => {
      const m = monthIndex(g[2])
      return m < 0 ? null : withTime(Number(g[1]), m, Number(g[3]), g[4], g[5], g[6], g[7], g[8])
    },
  },
]

/** The local timestamp of a date text in one of the accepted forms, else null. */
export function parseDate(text: string): number | null {
  const t = text.trim()
  if (t.length < 6 || t.length > 40) return null
  for (const form of FORMS) {
    const g = form.pattern.exec(t)
    if (g) return form.read(g.map((part) => part ?? ''))
  }
  return null
}

const pad = (n: number, width = 2) => String(n).padStart(width, '0')

/** The date as the date functions write it: 2024-03-05. */
export function formatDate(ms: number): string {
  const d = new Date(ms)
  return `${pad(d.getFullYear(), 4)}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`
}

/** The date and time as NOW writes it: 2024-03-05 14:07. */
export function formatDateTime(ms: number): string {
  const d = new Date(ms)
  return `${formatDate(ms)} ${pad(d.getHours())}:${pad(d.getMinutes())}`
}
