// The values formulas compute with, how they convert into one another, and how they show.

import { textToNumber } from './cellValue'

export const ERROR_CODES = ['#VALUE!', '#DIV/0!', '#N/A', '#REF!', '#NAME?', '#CYCLE!'] as const
export type ErrorCode = (typeof ERROR_CODES)[number]

/** An error value. Conversions throw it, so it travels out of any expression that meets it. */
export class FormulaError {
  constructor(readonly code: ErrorCode) {}
}

export type Scalar = number | string | boolean | FormulaError

/** A block of cells: rows of their values. */
export class Range {
  constructor(readonly rows: Scalar[][]) {}

  get height(): number {
    return this.rows.length
  }

  get width(): number {
    return this.rows[0]?.length ?? 0
  }

  cells(): Scalar[] {
    return this.rows.flat()
  }
}

export type Value = Scalar | Range

export const fail = (code: ErrorCode): never => {
  throw new FormulaError(code)
}

export function isBlank(v: Scalar): boolean {
  return typeof v === 'string' && v.trim() === ''
}

/** A single value: a 1 × 1 range gives its cell, a larger one "#VALUE!". */
export function scalar(v: Value): Scalar {
  if (!(v instanceof Range)) return v
  if (v.height === 0) return ''
  if (v.height === 1 && v.width === 1) return v.rows[0][0]
  return fail('#VALUE!')
}

export function toNumber(value: Value): number {
  const v = scalar(value)
  if (typeof v === 'number') return v
  if (typeof v === 'boolean') return v ? 1 : 0
  if (v instanceof FormulaError) throw v
  if (v.trim() === '') return 0
  const n = textToNumber(v)
  return n === null ? fail('#VALUE!') : n
}

/** Numbers round to 6 decimals; a number that is not finite shows "#DIV/0!". */
export function formatNumber(n: number): string {
  if (!Number.isFinite(n)) return '#DIV/0!'
  const rounded = Math.abs(n) < 1e15 ? Math.round(n * 1e6) / 1e6 : n
  return rounded === 0 ? '0' : String(rounded)
}

export function toText(value: Value): string {
  const v = scalar(value)
  if (typeof v === 'string') return v
  if (typeof v === 'number') {
    if (!Number.isFinite(v)) return fail('#DIV/0!')
    return formatNumber(v)
  }
  if (typeof v === 'boolean') return v ? 'TRUE' : 'FALSE'
  throw v
}

export function toBool(value: Value): boolean {
  const v = scalar(value)
  if (typeof v === 'boolean') return v
  if (typeof v === 'number') return v !== 0
  if (v instanceof FormulaError) throw v
  const t = v.trim().toUpperCase()
  if (t === '' || t === 'FALSE') return false
  if (t === 'TRUE') return true
  return fail('#VALUE!')
}

/** What a cell shows for a value. */
export function showValue(value: Value): string {
  const v = value instanceof Range ? (value.height === 1 && value.width === 1 ? value.rows[0][0] : new FormulaError('#VALUE!')) : value
  if (v instanceof FormulaError) return v.code
  if (typeof v === 'number') return formatNumber(v)
  if (typeof v === 'boolean') return v ? 'TRUE' : 'FALSE'
  return v
}

/**
 * Order for comparisons: numbers before texts before booleans; texts ignore case; numbers
 * that differ only by rounding noise are equal.
 */
export function compareValues(a: Scalar, b: Scalar): number {
  if (a instanceof FormulaError) throw a
  if (b instanceof FormulaError) throw b
  const rank = (v: Scalar) => (typeof v === 'number' ? 0 : typeof v === 'string' ? 1 : 2)
  const ra = rank(a)
  const rb = rank(b)
  if (ra !== rb) return ra - rb
  if (typeof a === 'string') {
    const x = a.toLowerCase()
    const y = (b as string).toLowerCase()
    return x < y ? -1 : x > y ? 1 : 0
  }
  const x = Number(a)
  const y = Number(b)
  // Numbers a few units apart in the last binary digits are equal, so 0.1 + 0.2 = 0.3.
  if (x === y || Math.abs(x - y) <= Math.max(Math.abs(x), Math.abs(y)) * 2 ** -48) return 0
  return x - y
}

/**
 * The numbers of an aggregate's arguments: a range gives its numbers and its non-blank texts
 * that read as numbers (and passes on its errors); any other argument is converted.
 */
export function numberList(args: Value[]): number[] {
  const out: number[] = []
  for (const arg of args) {
    if (arg instanceof Range) {
      for (const cell of arg.cells()) {
        if (typeof cell === 'number') out.push(cell)
        else if (cell instanceof FormulaError) throw cell
        else if (typeof cell === 'string' && cell.trim() !== '') {
          const n = textToNumber(cell)
          if (n !== null) out.push(n)
        }
      }
    } else out.push(toNumber(arg))
  }
  return out
}

/** Every value of the arguments, ranges flattened. */
export function flatten(args: Value[]): Scalar[] {
  return args.flatMap((arg) => (arg instanceof Range ? arg.cells() : [arg]))
}
