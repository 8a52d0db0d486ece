// The word count at the bottom right of the editor.

import type { Node as PMNode } from '@tiptap/pm/model'
import type { Selection } from '@tiptap/pm/state'

export interface Counts {
  words: number
  chars: number
}

export function countText(text: string): Counts {
  const trimmed = text.replace(/\s+$/u, '')
  const words = trimmed.match(/\S+/gu)?.length ?? 0
  return { words, chars: [...trimmed].length }
}

export function countLabel(counts: Counts, selected: boolean): string {
  const body = `${counts.words} words · ${counts.chars} chars`
  return selected ? `Selected ${body}` : body
}

/**
 * What the count shows: the selection's words while it holds text, else the page's. A selected
 * picture or rule, or the caret after a block, holds no text, so the page is counted.
 */
export function wordCountLabel(doc: PMNode, selection: Selection): { label: string; ofSelection: boolean } {
  if (!selection.empty) {
    const counts = countText(doc.textBetween(selection.from, selection.to, '\n'))
    if (counts.chars > 0) return { label: countLabel(counts, true), ofSelection: true }
  }
  return { label: countLabel(countText(doc.textBetween(0, doc.content.size, '\n')), false), ofSelection: false }
}
