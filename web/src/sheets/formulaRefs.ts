// What the formula being edited refers to, and where a click may drop a reference into it.

import { parseRef, type CellRef } from './refs'
import { tokenize } from './tokens'

export interface FormulaReference {
  /** Offsets in the formula text (the "=" is offset 0). */
  start: number
  end: number
  from: CellRef
  to: CellRef
}

/** The references and ranges of a formula text, in order of appearance. */
export function formulaReferences(text: string): FormulaReference[] {
  const lead = text.length - text.trimStart().length
  const body = text.trimStart()
  if (!body.startsWith('=')) return []
  const tokens = tokenize(body.slice(1)) ?? []
  const shift = lead + 1
  const refs: FormulaReference[] = []
  for (let i = 0; i < tokens.length; i++) {
    const t = tokens[i]
    if (t.kind !== 'name') continue
    const next = tokens[i + 1]
    if (next?.kind === 'op' && next.value === '(') continue
    const from = parseRef(t.value)
    if (!from) continue
    const end = tokens[i + 2]
    const to = next?.kind === 'op' && next.value === ':' && end?.kind === 'name' ? parseRef(end.value) : null
    if (to) {
      refs.push({ start: t.start + shift, end: end.end + shift, from, to })
      i += 2
    } else refs.push({ start: t.start + shift, end: t.end + shift, from, to: from })
  }
  return refs
}

/** The characters after which a clicked cell's reference may be inserted. */
export const REFERENCE_OPENERS = '=(,;+-*/^&<>:'

const REFERENCE_AT_END = /\$?[A-Za-z]{1,3}\$?\d+$/

/**
 * Where a click on a cell puts its reference, given the formula text before the caret: how
 * many characters before the caret it replaces (a reference standing there), or null when the
 * caret stands where no reference can go. Spaces before the caret are ignored.
 */
export function referenceSlot(before: string): { replace: number } | null {
  if (!before.trimStart().startsWith('=')) return null
  const trimmed = before.replace(/\s+$/, '')
  if (REFERENCE_OPENERS.includes(trimmed.slice(-1))) return { replace: 0 }
  const ref = REFERENCE_AT_END.exec(trimmed)
  if (!ref) return null
  const at = trimmed.length - ref[0].length
  if (/[A-Za-z0-9_.$]/.test(trimmed[at - 1] ?? '')) return null
  return { replace: before.length - at }
}

/** The function name being typed right after "=" or an operator, or null. */
export function typedFunctionName(before: string): string | null {
  if (!before.trimStart().startsWith('=')) return null
  const match = /(?:^\s*=|[=(,;+\-*/^&<>:])\s*([A-Za-z][A-Za-z0-9]*)$/.exec(before)
  return match ? match[1] : null
}
