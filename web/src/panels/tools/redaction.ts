// Obfuscating and redacting the selected text. Only text is changed (never the text inside
// other nodes such as variables or diagrams), in one undoable step, and the original is kept
// nowhere but in this session's undo history.

import type { Editor } from '@tiptap/core'
import type { Mark, Node as PMNode } from '@tiptap/pm/model'

export type Scramble = 'obfuscate' | 'redact' | 'bar'

const ALPHABET = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'

/** A random index below `n` from the system's random source. */
function randomIndex(n: number): number {
  const buffer = new Uint32Array(1)
  crypto.getRandomValues(buffer)
  return buffer[0] % n
}

/** The text as the tool leaves it: characters replaced one for one, so its shape stays. */
export function scrambled(text: string, kind: Scramble, random: (n: number) => number = randomIndex): string {
  let out = ''
  for (const c of text) {
    if (kind === 'bar') out += 'X'
    else if (/\s/.test(c)) out += c
    else out += kind === 'redact' ? 'X' : ALPHABET[random(ALPHABET.length)]
  }
  return out
}

/**
 * Applies the tool to the selection; false when nothing is selected. The bar also marks the
 * text as redacted, which takes every other mark off it.
 */
export function scrambleSelection(editor: Editor, kind: Scramble): boolean {
  const { state } = editor
  const { from, to, empty } = state.selection
  if (empty) return false
  const redaction = state.schema.marks.redaction
  const runs: { from: number; to: number; text: string; marks: readonly Mark[] }[] = []
  state.doc.nodesBetween(from, to, (node: PMNode, pos: number) => {
    if (!node.isText) return true
    const start = Math.max(from, pos)
    const end = Math.min(to, pos + node.nodeSize)
    if (end > start) runs.push({ from: start, to: end, text: node.text!.slice(start - pos, end - pos), marks: node.marks })
    return false
  })
  if (!runs.length) return false
  const tr = state.tr
  // From the end, so earlier positions stay valid.
  for (const run of runs.reverse()) {
    const marks = kind === 'bar' ? [redaction.create()] : run.marks
    tr.replaceWith(run.from, run.to, state.schema.text(scrambled(run.text, kind), marks))
  }
  editor.view.dispatch(tr)
  return true
}
