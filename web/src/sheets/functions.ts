// The formula functions. Most take their arguments evaluated; IF, IFERROR and the IS… tests
// take them unevaluated, so that a branch not taken or an error being tested never fails the
// whole formula.

import { formatDate, formatDateTime, parseDate } from './dates'
import { textToNumber } from './cellValue'
import type { Node } from './parse'
import {
  FormulaError,
  Range,
  compareValues,
  fail,
  flatten,
  isBlank,
  numberList,
  scalar,
  showValue,
  toBool,
  toNumber,
  toText,
  type Scalar,
  type Value,
} from './values'

type Eager = (args: Value[]) => Value
type Lazy = (args: Node[], evaluate: (node: Node) => Value) => Value

export type FormulaFunction = { eager: Eager } | { lazy: Lazy }

// ---- helpers ----

function arity(args: unknown[], min: number, max = min): void {
  if (args.length < min || args.length > max) fail('#VALUE!')
}

function numberArg(args: Value[], i: number, fallback: number): number {
  return args[i] === undefined ? fallback : toNumber(args[i])
}

function asRange(v: Value): Range {
  return v instanceof Range ? v : new Range([[v]])
}

const sum = (ns: number[]) => ns.reduce((a, b) => a + b, 0)

function mean(ns: number[]): number {
  return ns.length ? sum(ns) / ns.length : fail('#DIV/0!')
}

function variance(ns: number[]): number {
  if (ns.length < 2) fail('#DIV/0!')
  const m = mean(ns)
  return sum(ns.map((n) => (n - m) ** 2)) / (ns.length - 1)
}

/** Drops the binary noise a spreadsheet hides (0.1 + 0.2 is 0.3) before rounding. */
function clean(n: number): number {
  return Number.isFinite(n) ? Number(n.toPrecision(15)) : n
}

/** n × 10^digits, computed in decimal so that 1.005 × 100 is 100.5 and not 100.49999. */
function shift(n: number, digits: number): number {
  const [mantissa, exponent = '0'] = String(n).split('e')
  return Number(`${mantissa}e${Number(exponent) + digits}`)
}

function roundWith(how: (x: number) => number): Eager {
  return (args) => {
    arity(args, 1, 2)
    const n = clean(toNumber(args[0]))
    const digits = Math.trunc(numberArg(args, 1, 0))
    return shift(how(shift(n, digits)), -digits)
  }
}

function oneNumber(f: (n: number) => number): Eager {
  return (args) => {
    arity(args, 1)
    return f(toNumber(args[0]))
  }
}

function oneText(f: (t: string) => Value): Eager {
  return (args) => {
    arity(args, 1)
    return f(toText(args[0]))
  }
}

function aggregate(f: (ns: number[]) => number): Eager {
  return (args) => f(numberList(args))
}

// ---- criteria (SUMIF, COUNTIF, AVERAGEIF) ----

/** A cell as a number for a numeric criterion, or null when it cannot be compared. */
function comparableNumber(cell: Scalar): number | null {
  if (typeof cell === 'number') return cell
  if (typeof cell === 'string' && cell.trim() !== '') return textToNumber(cell)
  return null
}

export function criterion(c: Scalar): (cell: Scalar) => boolean {
  if (c instanceof FormulaError) throw c
  let op = '='
  let rest: string
  if (typeof c === 'number') rest = String(c)
  else {
    const text = showValue(c)
    const m = /^(<=|>=|<>|=|<|>)?([\s\S]*)$/.exec(text)!
    op = m[1] ?? '='
    rest = m[2]
  }
  const target = rest.trim() === '' ? null : textToNumber(rest)
  if (target !== null) {
    return (cell) => {
      const n = comparableNumber(cell)
      if (n === null) return op === '<>'
      switch (op) {
        case '=': return n === target
        case '<>': return n !== target
        case '<': return n < target
        case '>': return n > target
        case '<=': return n <= target
        default: return n >= target
      }
    }
  }
  const wanted = rest.toLowerCase()
  if (op === '=') return (cell) => showValue(cell).toLowerCase() === wanted
  if (op === '<>') return (cell) => showValue(cell).toLowerCase() !== wanted
  return () => false
}

/** The cells of `values` (or of `range` itself) where `range` meets the criterion. */
function matchingCells(args: Value[]): Scalar[] {
  arity(args, 2, 3)
  const range = asRange(args[0])
  const test = criterion(scalar(args[1]))
  const values = args[2] === undefined ? range : asRange(args[2])
  const out: Scalar[] = []
  range.rows.forEach((row, r) =>
    row.forEach((cell, c) => {
      if (!test(cell)) return
      const v = values.rows[r]?.[c]
      if (v !== undefined) out.push(v)
    }),
  )
  return out
}

function matchingNumbers(args: Value[]): number[] {
  return matchingCells(args).flatMap((cell) => {
    if (cell instanceof FormulaError) throw cell
    const n = comparableNumber(cell)
    return n === null ? [] : [n]
  })
}

// ---- lookups ----

const sameKind = (a: Scalar, b: Scalar) => typeof a === typeof b

/** Index of the exact match (case ignored), or -1. */
function exactIndex(cells: Scalar[], value: Scalar): number {
  return cells.findIndex((cell) => !(cell instanceof FormulaError) && sameKind(cell, value) && compareValues(cell, value) === 0)
}

/** The last cell not above the value, scanning until a larger one; -1 when none. */
function approximateIndex(cells: Scalar[], value: Scalar): number {
  let found = -1
  for (let i = 0; i < cells.length; i++) {
    const cell = cells[i]
    if (cell instanceof FormulaError || !sameKind(cell, value)) continue
    if (compareValues(cell, value) > 0) break
    found = i
  }
  return found
}

function lookup(byRow: boolean): Eager {
  return (args) => {
    arity(args, 3, 4)
    const value = scalar(args[0])
    if (value instanceof FormulaError) throw value
    const range = asRange(args[1])
    const index = Math.trunc(toNumber(args[2]))
    if (index < 1) fail('#VALUE!')
    const approximate = args[3] === undefined ? true : toBool(args[3])
    const keys = byRow ? range.rows.map((row) => row[0]) : (range.rows[0] ?? [])
    const at = approximate ? approximateIndex(keys, value) : exactIndex(keys, value)
    if (at < 0) fail('#N/A')
    const cell = byRow ? range.rows[at][index - 1] : range.rows[index - 1]?.[at]
    return cell ?? ''
  }
}

function match(args: Value[]): Value {
  arity(args, 2, 3)
  const value = scalar(args[0])
  if (value instanceof FormulaError) throw value
  const cells = asRange(args[1]).cells()
  const type = Math.sign(Math.trunc(numberArg(args, 2, 1)))
  let at = -1
  if (type === 0) at = exactIndex(cells, value)
  else {
    cells.forEach((cell, i) => {
      if (cell instanceof FormulaError || !sameKind(cell, value)) return
      const order = compareValues(cell, value)
      if ((type > 0 && order <= 0) || (type < 0 && order >= 0)) at = i
    })
  }
  return at < 0 ? fail('#N/A') : at + 1
}

function index(args: Value[]): Value {
  arity(args, 2, 3)
  const range = asRange(args[0])
  let row = Math.trunc(toNumber(args[1]))
  let col = Math.trunc(numberArg(args, 2, 1))
  // In a single row the one number counts along it.
  if (args[2] === undefined && range.height === 1) [row, col] = [1, row]
  const cell = range.rows[row - 1]?.[col - 1]
  return cell === undefined || row < 1 || col < 1 ? fail('#REF!') : cell
}

// ---- dates ----

function toDate(v: Value): number {
  const s = scalar(v)
  if (typeof s === 'number') return s
  if (s instanceof FormulaError) throw s
  if (typeof s === 'string') {
    const ms = parseDate(s)
    if (ms !== null) return ms
  }
  return fail('#VALUE!')
}

function datePart(part: (d: Date) => number): Eager {
  return (args) => {
    arity(args, 1)
    return part(new Date(toDate(args[0])))
  }
}

// ---- texts ----

function nonNegative(n: number): number {
  const v = Math.trunc(n)
  return v < 0 ? fail('#VALUE!') : v
}

function find(ignoreCase: boolean): Eager {
  return (args) => {
    arity(args, 2, 3)
    let what = toText(args[0])
    let within = toText(args[1])
    const start = Math.trunc(numberArg(args, 2, 1))
    if (start < 1 || start > within.length + 1) fail('#VALUE!')
    if (ignoreCase) {
      what = what.toLowerCase()
      within = within.toLowerCase()
    }
    const at = within.indexOf(what, start - 1)
    return at < 0 ? fail('#VALUE!') : at + 1
  }
}

const MAX_TEXT = 32767

function proper(text: string): string {
  return text.toLowerCase().replace(/(^|[^\p{L}])(\p{L})/gu, (_, before: string, letter: string) => before + letter.toUpperCase())
}

// ---- logic ----

function booleans(args: Value[]): boolean[] {
  const out: boolean[] = []
  for (const arg of args) {
    if (arg instanceof Range) {
      // Blank and text cells of a range are left out, as spreadsheets do.
      for (const cell of arg.cells()) {
        if (cell instanceof FormulaError) throw cell
        if (typeof cell === 'string') continue
        out.push(toBool(cell))
      }
    } else out.push(toBool(arg))
  }
  return out
}

function isTest(test: (v: Scalar) => boolean): Lazy {
  return (args, evaluate) => {
    arity(args, 1)
    try {
      return test(scalar(evaluate(args[0])))
    } catch (e) {
      if (e instanceof FormulaError) return test(e)
      throw e
    }
  }
}

// ---- the table ----

const STATS: Record<string, Eager> = {
  SUM: aggregate(sum),
  PRODUCT: aggregate((ns) => (ns.length ? ns.reduce((a, b) => a * b, 1) : 0)),
  AVERAGE: aggregate(mean),
  COUNTA: (args) => flatten(args).filter((v) => !isBlank(v)).length,
  COUNTBLANK: (args) => flatten(args).filter((v) => isBlank(v)).length,
  MIN: aggregate((ns) => (ns.length ? Math.min(...ns) : 0)),
  MAX: aggregate((ns) => (ns.length ? Math.max(...ns) : 0)),
  MEDIAN: aggregate((ns) => {
    if (!ns.length) fail('#DIV/0!')
    const sorted = [...ns].sort((a, b) => a - b)
    const mid = sorted.length >> 1
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2
  }),
  MODE: aggregate((ns) => {
    const counts = new Map<number, number>()
    let best = 0
    let bestValue = 0
    for (const n of ns) {
      const c = (counts.get(n) ?? 0) + 1
      counts.set(n, c)
      if (c > best) {
        best = c
        bestValue = n
      }
    }
    // Among values seen equally often, the one that appeared first wins.
    if (best < 2) fail('#N/A')
    return ns.find((n) => counts.get(n) === best) ?? bestValue
  }),
  STDEV: aggregate((ns) => Math.sqrt(variance(ns))),
  VAR: aggregate(variance),
  LARGE: (args) => kth(args, (a, b) => b - a),
  SMALL: (args) => kth(args, (a, b) => a - b),
  SUMIF: (args) => sum(matchingNumbers(args)),
  COUNTIF: (args) => {
    arity(args, 2)
    return matchingCells(args).length
  },
  AVERAGEIF: (args) => mean(matchingNumbers(args)),
  SUMPRODUCT: (args) => {
    if (!args.length) fail('#VALUE!')
    const ranges = args.map(asRange)
    const { height, width } = ranges[0]
    if (ranges.some((r) => r.height !== height || r.width !== width)) fail('#VALUE!')
    let total = 0
    for (let r = 0; r < height; r++)
      for (let c = 0; c < width; c++) {
        let product = 1
        for (const range of ranges) {
          const cell = range.rows[r][c]
          if (cell instanceof FormulaError) throw cell
          product *= typeof cell === 'number' ? cell : 0
        }
        total += product
      }
    return total
  },
}

function kth(args: Value[], order: (a: number, b: number) => number): number {
  arity(args, 2)
  const ns = numberList([asRange(args[0])]).sort(order)
  const k = Math.ceil(toNumber(args[1]))
  return k < 1 || k > ns.length ? fail('#N/A') : ns[k - 1]
}

const MATH: Record<string, Eager> = {
  ABS: oneNumber(Math.abs),
  EXP: oneNumber(Math.exp),
  SIGN: oneNumber((n) => Math.sign(n) || 0),
  INT: oneNumber((n) => Math.floor(clean(n))),
  SQRT: oneNumber((n) => (n < 0 ? fail('#VALUE!') : Math.sqrt(n))),
  LN: oneNumber((n) => (n <= 0 ? fail('#VALUE!') : Math.log(n))),
  LOG10: oneNumber((n) => (n <= 0 ? fail('#VALUE!') : Math.log10(n))),
  LOG: (args) => {
    arity(args, 1, 2)
    const n = toNumber(args[0])
    const base = numberArg(args, 1, 10)
    if (n <= 0 || base <= 0 || base === 1) fail('#VALUE!')
    return base === 10 ? Math.log10(n) : Math.log(n) / Math.log(base)
  },
  TRUNC: roundWith(Math.trunc),
  // Half up: 2.5 gives 3 and -2.5 gives -2.
  ROUND: roundWith((x) => Math.floor(x + 0.5)),
  ROUNDUP: roundWith((x) => (x < 0 ? -Math.ceil(-x) : Math.ceil(x))),
  ROUNDDOWN: roundWith(Math.trunc),
  CEILING: (args) => {
    arity(args, 1, 2)
    const n = toNumber(args[0])
    const step = numberArg(args, 1, 1)
    // Up means toward larger values, whatever the sign of the step.
    const size = Math.abs(step)
    return size === 0 ? 0 : clean(Math.ceil(clean(n / size)) * size)
  },
  FLOOR: (args) => {
    arity(args, 1, 2)
    const n = toNumber(args[0])
    const step = numberArg(args, 1, 1)
    const size = Math.abs(step)
    return size === 0 ? fail('#DIV/0!') : clean(Math.floor(clean(n / size)) * size)
  },
  MOD: (args) => {
    arity(args, 2)
    const n = toNumber(args[0])
    const d = toNumber(args[1])
    return d === 0 ? fail('#DIV/0!') : clean(n - d * Math.floor(n / d))
  },
  POWER: (args) => {
    arity(args, 2)
    return Math.pow(toNumber(args[0]), toNumber(args[1]))
  },
  PI: (args) => {
    arity(args, 0)
    return Math.PI
  },
}

const LOGIC: Record<string, FormulaFunction> = {
  // Errors and words given directly are simply not counted.
  COUNT: {
    lazy: (args, evaluate) => {
      let n = 0
      for (const arg of args) {
        try {
          const v = evaluate(arg)
          if (v instanceof Range) n += numberList([v]).length
          else if (!isBlank(scalar(v))) {
            toNumber(v)
            n++
          }
        } catch (e) {
          if (!(e instanceof FormulaError)) throw e
        }
      }
      return n
    },
  },
  IF: {
    lazy: (args, evaluate) => {
      if (args.length < 2 || args.length > 3) fail('#VALUE!')
      if (toBool(evaluate(args[0]))) return evaluate(args[1])
      return args[2] === undefined ? false : evaluate(args[2])
    },
  },
  AND: { eager: (args) => booleans(args).every(Boolean) },
  OR: { eager: (args) => booleans(args).some(Boolean) },
  XOR: { eager: (args) => booleans(args).filter(Boolean).length % 2 === 1 },
  NOT: {
    eager: (args) => {
      arity(args, 1)
      return !toBool(args[0])
    },
  },
  TRUE: { eager: (args) => (arity(args, 0), true) },
  FALSE: { eager: (args) => (arity(args, 0), false) },
  IFERROR: {
    lazy: (args, evaluate) => {
      arity(args, 2)
      try {
        const v = scalar(evaluate(args[0]))
        return v instanceof FormulaError ? evaluate(args[1]) : v
      } catch (e) {
        if (e instanceof FormulaError) return evaluate(args[1])
        throw e
      }
    },
  },
  ISBLANK: { lazy: isTest((v) => isBlank(v)) },
  ISNUMBER: { lazy: isTest((v) => typeof v === 'number') },
  ISTEXT: { lazy: isTest((v) => typeof v === 'string' && !isBlank(v)) },
  ISERROR: { lazy: isTest((v) => v instanceof FormulaError) },
}

const TEXT: Record<string, Eager> = {
  CONCATENATE: (args) => flatten(args).map(toText).join(''),
  TEXTJOIN: (args) => {
    if (args.length < 3) fail('#VALUE!')
    const separator = toText(args[0])
    const skipEmpty = toBool(args[1])
    const parts = flatten(args.slice(2)).map(toText)
    return (skipEmpty ? parts.filter((p) => p !== '') : parts).join(separator)
  },
  LEFT: (args) => {
    arity(args, 1, 2)
    return toText(args[0]).slice(0, nonNegative(numberArg(args, 1, 1)))
  },
  RIGHT: (args) => {
    arity(args, 1, 2)
    const text = toText(args[0])
    const n = nonNegative(numberArg(args, 1, 1))
    return n === 0 ? '' : text.slice(-n)
  },
  MID: (args) => {
    arity(args, 3)
    const start = Math.trunc(toNumber(args[1]))
    if (start < 1) fail('#VALUE!')
    return toText(args[0]).substr(start - 1, nonNegative(toNumber(args[2])))
  },
  LEN: oneText((t) => t.length),
  LOWER: oneText((t) => t.toLowerCase()),
  UPPER: oneText((t) => t.toUpperCase()),
  PROPER: oneText(proper),
  TRIM: oneText((t) => t.replace(/ +/g, ' ').trim()),
  REPT: (args) => {
    arity(args, 2)
    const text = toText(args[0])
    const n = nonNegative(toNumber(args[1]))
    return text.length * n > MAX_TEXT ? fail('#VALUE!') : text.repeat(n)
  },
  SUBSTITUTE: (args) => {
    arity(args, 3, 4)
    const text = toText(args[0])
    const from = toText(args[1])
    const to = toText(args[2])
    if (from === '') return text
    if (args[3] === undefined) return text.split(from).join(to)
    // Only the n-th occurrence.
    const n = Math.trunc(toNumber(args[3]))
    if (n < 1) fail('#VALUE!')
    let at = -1
    for (let i = 0; i < n; i++) {
      at = text.indexOf(from, at + 1)
      if (at < 0) return text
    }
    return text.slice(0, at) + to + text.slice(at + from.length)
  },
  REPLACE: (args) => {
    arity(args, 4)
    const text = toText(args[0])
    const start = Math.trunc(toNumber(args[1]))
    const length = nonNegative(toNumber(args[2]))
    if (start < 1) fail('#VALUE!')
    return text.slice(0, start - 1) + toText(args[3]) + text.slice(start - 1 + length)
  },
  FIND: find(false),
  SEARCH: find(true),
  EXACT: (args) => {
    arity(args, 2)
    return toText(args[0]) === toText(args[1])
  },
  VALUE: (args) => {
    arity(args, 1)
    return toNumber(args[0])
  },
  CHAR: (args) => {
    arity(args, 1)
    const code = Math.trunc(toNumber(args[0]))
    return code < 1 || code > 65535 ? fail('#VALUE!') : String.fromCharCode(code)
  },
  CODE: oneText((t) => (t === '' ? fail('#VALUE!') : t.charCodeAt(0))),
}

const LOOKUP: Record<string, Eager> = {
  VLOOKUP: lookup(true),
  HLOOKUP: lookup(false),
  INDEX: index,
  MATCH: match,
  CHOOSE: (args) => {
    if (args.length < 2) fail('#VALUE!')
    const k = Math.trunc(toNumber(args[0]))
    return k < 1 || k >= args.length ? fail('#VALUE!') : args[k]
  },
}

const DATES: Record<string, Eager> = {
  TODAY: (args) => (arity(args, 0), formatDate(Date.now())),
  NOW: (args) => (arity(args, 0), formatDateTime(Date.now())),
  DATE: (args) => {
    arity(args, 3)
    const [y, m, d] = args.map((a) => Math.trunc(toNumber(a)))
    const date = new Date(y, m - 1, d)
    if (y >= 0 && y < 100) date.setFullYear(y)
    return Number.isNaN(date.getTime()) ? fail('#VALUE!') : formatDate(date.getTime())
  },
  YEAR: datePart((d) => d.getFullYear()),
  MONTH: datePart((d) => d.getMonth() + 1),
  DAY: datePart((d) => d.getDate()),
  HOUR: datePart((d) => d.getHours()),
  MINUTE: datePart((d) => d.getMinutes()),
  WEEKDAY: datePart((d) => d.getDay() + 1),
  DAYS: (args) => {
    arity(args, 2)
    return Math.round((toDate(args[0]) - toDate(args[1])) / 86_400_000)
  },
}

function eager(table: Record<string, Eager>): Record<string, FormulaFunction> {
  return Object.fromEntries(Object.entries(table).map(([name, f]) => [name, { eager: f }]))
}

export const FUNCTIONS: Record<string, FormulaFunction> = {
  ...eager(STATS),
  AVG: { eager: STATS.AVERAGE },
  ...eager(MATH),
  ...LOGIC,
  ...eager(TEXT),
  CONCAT: { eager: TEXT.CONCATENATE },
  ...eager(LOOKUP),
  ...eager(DATES),
}

/** The function names, sorted, for suggestions while typing. */
export const FUNCTION_NAMES: readonly string[] = Object.keys(FUNCTIONS).sort()
