// What a table cell's text means: a number (with its currency sign and percent sign kept
// apart), a date, a text, or nothing. Sorting, totals, charts and formulas all read cells so.

import { hasMonthName, parseDate } from './dates'

export type CellKind = 'number' | 'date' | 'text' | 'empty'

export interface CellValue {
  kind: CellKind
  /** The number; for a date its local timestamp in milliseconds; 0 for texts and empties. */
  num: number
  /** The trimmed text. */
  text: string
  /** "$", "€", "£", "¥" or "₹" when the number was written with one. */
  prefix: string
  /** "%" when the number was written with one. The number itself is not divided. */
  suffix: string
}

const CURRENCIES = '$€£¥₹'
const NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i

/** The number a bare numeric text stands for (no signs, spaces or commas around it), or null. */
export function plainNumber(text: string): number | null {
  return NUMBER.test(text) ? Number(text) : null
}

export function parseCellValue(raw: string): CellValue {
  const text = raw.trim()
  if (text === '') return { kind: 'empty', num: 0, text, prefix: '', suffix: '' }
  const number = parseNumberParts(text)
  if (number) return { kind: 'number', text, ...number }
  if (/\d/.test(text) && (/[-/.:]/.test(text) || hasMonthName(text))) {
    const ms = parseDate(text)
    if (ms !== null) return { kind: 'date', num: ms, text, prefix: '', suffix: '' }
  }
  return { kind: 'text', num: 0, text, prefix: '', suffix: '' }
}

/** "(1,200)", "-$5", "12.5%": the number and its signs, or null when the text is not a number. */
function parseNumberParts(text: string): { num: number; prefix: string; suffix: string } | null {
  let rest = text
  let negate = false
  if (rest.length > 2 && rest.startsWith('(') && rest.endsWith(')')) {
    negate = true
    rest = rest.slice(1, -1).trim()
  }
  // A sign may stand before the currency: "-$5".
  let sign = ''
  if ((rest[0] === '-' || rest[0] === '+') && CURRENCIES.includes(rest[1] ?? '')) {
    sign = rest[0]
    rest = rest.slice(1)
  }
  let prefix = ''
  if (CURRENCIES.includes(rest[0] ?? '')) {
    prefix = rest[0]
    rest = rest.slice(1)
  }
  let suffix = ''
  if (rest.endsWith('%')) {
    suffix = '%'
    rest = rest.slice(0, -1)
  }
  const n = plainNumber(sign + rest.replace(/[\s,]/g, ''))
  if (n === null || !Number.isFinite(n)) return null
  return { num: negate ? -n : n, prefix, suffix }
}

/**
 * A text met inside arithmetic or a number list, as a number: "12%" is 0.12, "$1,200" is
 * 1200. Null when it is not a number.
 */
export function textToNumber(text: string): number | null {
  const parts = parseNumberParts(text.trim())
  if (!parts) return null
  return parts.suffix ? parts.num / 100 : parts.num
}
