// Evaluating a table's formulas. Each cell is evaluated at most once per table evaluation; a
// cell met again while it is being evaluated is a cycle. A formula's error becomes its cell's
// value and never escapes to the page.

import { parseCellValue } from './cellValue'
import { FUNCTIONS } from './functions'
import { isFormula, parseFormula, type Node } from './parse'
import type { CellRef } from './refs'
import {
  FormulaError,
  Range,
  compareValues,
  fail,
  scalar,
  showValue,
  toNumber,
  toText,
  type Scalar,
  type Value,
} from './values'

const EVALUATING = Symbol('evaluating')

export class TableEvaluation {
  private readonly height: number
  private readonly width: number
  private readonly results: (Scalar | typeof EVALUATING | undefined)[][]

  constructor(private readonly cells: readonly (readonly string[])[]) {
    this.height = cells.length
    this.width = Math.max(0, ...cells.map((row) => row.length))
    this.results = cells.map(() => [])
  }

  /** The value of the cell at (row, col); a cell outside the table is empty text. */
  cell(row: number, col: number): Scalar {
    if (row < 0 || col < 0 || row >= this.height || col >= this.width) return ''
    const known = this.results[row][col]
    if (known === EVALUATING) return fail('#CYCLE!')
    if (known !== undefined) return known
    const text = this.cells[row][col] ?? ''
    let value: Scalar
    if (isFormula(text)) {
      this.results[row][col] = EVALUATING
      value = this.formula(text)
    } else {
      const parsed = parseCellValue(text)
      value = parsed.kind === 'number' ? parsed.num : text
    }
    this.results[row][col] = value
    return value
  }

  /** The shown value of a formula cell. */
  shown(row: number, col: number): string {
    return showValue(this.cell(row, col))
  }

  /** The value of a formula that stands outside the table (it sees the cells, no cell sees it). */
  formula(text: string): Scalar {
    try {
      return scalar(this.evaluate(parseFormula(text.trim().slice(1))))
    } catch (e) {
      // A cycle or an error met inside the formula is the cell's value; anything else (a stack
      // overflow on a chain of thousands of cells) is "#VALUE!".
      return e instanceof FormulaError ? e : new FormulaError('#VALUE!')
    }
  }

  private range(from: CellRef, to: CellRef): Range {
    const top = Math.max(0, Math.min(from.row, to.row))
    const bottom = Math.min(this.height - 1, Math.max(from.row, to.row))
    const left = Math.max(0, Math.min(from.col, to.col))
    const right = Math.min(this.width - 1, Math.max(from.col, to.col))
    const rows: Scalar[][] = []
    for (let r = top; r <= bottom; r++) {
      const row: Scalar[] = []
      for (let c = left; c <= right; c++) row.push(this.cell(r, c))
      rows.push(row)
    }
    return new Range(right < left ? [] : rows)
  }

  private evaluate = (node: Node): Value => {
    switch (node.type) {
      case 'number':
      case 'text':
      case 'bool':
        return node.value
      case 'blank':
        return ''
      case 'error':
        return fail(node.code as FormulaError['code'])
      case 'ref':
        return this.cell(node.ref.row, node.ref.col)
      case 'range':
        return this.range(node.from, node.to)
      case 'unary': {
        const v = scalar(this.evaluate(node.arg))
        return node.op === '-' ? -toNumber(v) : v
      }
      case 'percent':
        return toNumber(this.evaluate(node.arg)) / 100
      case 'binary':
        return this.binary(node.op, this.evaluate(node.left), this.evaluate(node.right))
      case 'call': {
        const f = FUNCTIONS[node.name]
        if (!f) return fail('#NAME?')
        if ('lazy' in f) return f.lazy(node.args, this.evaluate)
        return f.eager(node.args.map(this.evaluate))
      }
    }
  }

  private binary(op: string, left: Value, right: Value): Value {
    switch (op) {
      case '+':
        return toNumber(left) + toNumber(right)
      case '-':
        return toNumber(left) - toNumber(right)
      case '*':
        return toNumber(left) * toNumber(right)
      case '/': {
        const divisor = toNumber(right)
        const dividend = toNumber(left)
        return divisor === 0 ? fail('#DIV/0!') : dividend / divisor
      }
      case '^':
        return Math.pow(toNumber(left), toNumber(right))
      case '&':
        return toText(left) + toText(right)
    }
    const order = compareValues(scalar(left), scalar(right))
    switch (op) {
      case '=':
        return order === 0
      case '<>':
        return order !== 0
      case '<':
        return order < 0
      case '>':
        return order > 0
      case '<=':
        return order <= 0
      default:
        return order >= 0
    }
  }
}

/**
 * The shown value of every formula cell of a table (null for other cells), or null when the
 * table holds no formula. Cells are evaluated top to bottom, so a column of running totals
 * never recurses deeper than one step.
 */
export function evaluateTable(cells: readonly (readonly string[])[]): (string | null)[][] | null {
  if (!cells.some((row) => row.some(isFormula))) return null
  const evaluation = new TableEvaluation(cells)
  return cells.map((row, r) => row.map((text, c) => (isFormula(text) ? evaluation.shown(r, c) : null)))
}

/** One formula evaluated over a table's cells, as shown; for tests and the comparison tool. */
export function evaluateFormula(formula: string, cells: readonly (readonly string[])[] = []): string {
  return showValue(new TableEvaluation(cells).formula(formula))
}
