// Recalculating a 200 × 50 table holding 2,000 formulas after one edit: what the page does on
// every keystroke in such a table (the whole table is evaluated again; formulas are parsed once).
// Run from web/: npx vitest bench --run bench/sheets-recalc.bench.ts
//
// Besides tinybench's wall-clock figures it prints the median processor time of one
// recalculation, which a busy machine disturbs much less. Target: under 16 ms.
import { bench, describe } from 'vitest'
import { medianCpuMs } from './cpuTime'
import { evaluateTable } from '../src/sheets/evaluate'
import { columnName } from '../src/sheets/refs'

const ROWS = 200
const COLS = 50

/** Numbers and words, with 10 formula columns of 200 rows: sums, lookups, conditions, text. */
function sheet(): string[][] {
  const formulaCols = new Set([5, 10, 15, 20, 25, 30, 35, 40, 45, 49])
  return Array.from({ length: ROWS }, (_, r) =>
    Array.from({ length: COLS }, (_, c) => {
      if (!formulaCols.has(c)) {
        if (r === 0) return `Col ${columnName(c)}`
        return c % 7 === 3 ? `item ${r}` : String((r * 31 + c * 17) % 1000)
      }
      const row = r + 1
      const left = columnName(c - 1)
      switch (c % 5) {
        case 0:
          return `=SUM(A${row}:${left}${row})`
        case 1:
          return `=IF(${left}${row}>500, ${left}${row}*1.2, ROUND(${left}${row}/3, 2))`
        default:
          return r > 0 ? `=${columnName(c)}${row - 1}+${left}${row}` : `=AVERAGE(A2:A${ROWS})`
      }
    }),
  )
}

function edited(grid: string[][], n: number): string[][] {
  const copy = grid.map((row) => [...row])
  copy[100][1] = String(n)
  return copy
}

const grid = sheet()
const formulas = grid.flat().filter((t) => t.startsWith('=')).length
let n = 0
const ms = medianCpuMs(() => evaluateTable(edited(grid, n++)), 60)
console.log(`${ROWS} × ${COLS} table, ${formulas} formulas: one edit recalculated in ${ms.toFixed(2)} ms median processor time`)

describe('recalculation after one edit', () => {
  bench(`${ROWS} × ${COLS}, ${formulas} formulas`, () => {
    evaluateTable(edited(grid, n++))
  })
})
