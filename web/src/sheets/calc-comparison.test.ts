// The engine against LibreOffice Calc: every formula of calc/formulas.txt, computed by Calc over
// the same cells (calc/calc-results.json, made by scripts/compare-with-calc.sh), must show the
// same value here, except where calc/decisions.json records a deliberate difference.
import { describe, expect, test } from 'vitest'
import results from './calc/calc-results.json'
import { decisions } from './calc/decisions.json'
import { evaluateFormula } from './evaluate'

const decided: Record<string, { shows: string; why: string }> = decisions

/** Calc writes booleans as 1 and 0 and numbers to 15 digits; the engine shows 6 decimals. */
function comparable(shown: string): string {
  if (shown === 'TRUE') return '1'
  if (shown === 'FALSE') return '0'
  if (shown.trim() !== '' && Number.isFinite(Number(shown))) return String(Math.round(Number(shown) * 1e6) / 1e6 || 0)
  return shown
}

describe('the engine agrees with LibreOffice Calc', () => {
  test.each(results.cases.map((c) => [c.formula, c.calc]))('%s (Calc: %j)', (formula, calc) => {
    const shown = evaluateFormula(formula, results.sheet)
    const decision = decided[formula]
    if (decision) {
      expect(shown).toBe(decision.shows)
      expect(comparable(calc), 'a recorded difference that no longer differs').not.toBe(comparable(shown))
    } else expect(comparable(shown)).toBe(comparable(calc))
  })

  test('every recorded difference names a case', () => {
    const formulas = new Set(results.cases.map((c) => c.formula))
    expect(Object.keys(decided).filter((f) => !formulas.has(f))).toEqual([])
  })
})
