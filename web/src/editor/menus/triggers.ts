// Menus opened by what is typed before the caret: "/" at the start of a line, "[[" anywhere.

import type { EditorState } from '@tiptap/pm/state'
import { MAX_QUERY } from './pageLinkTargets'

export interface Trigger {
  /** Start of the trigger characters. */
  from: number
  /** The caret. */
  to: number
  query: string
}

function textBeforeCaret(state: EditorState): { text: string; start: number } | null {
  const { selection } = state
  if (!selection.empty) return null
  const { $from } = selection
  const parent = $from.parent
  if (!parent.isTextblock || parent.type.spec.code) return null
  for (const mark of $from.marks()) if (mark.type.spec.code) return null
  return { text: parent.textBetween(0, $from.parentOffset, undefined, '\ufffc'), start: $from.start() }
}

/** "/" then a query without spaces, at the very start of the text block. */
export function slashTrigger(state: EditorState): Trigger | null {
  const before = textBeforeCaret(state)
  const match = before && /^\/(\S*)$/.exec(before.text)
  if (!before || !match) return null
  return { from: before.start, to: before.start + before.text.length, query: match[1] }
}

/** "[[" then a query of at most 48 characters without "]". */
export function pageLinkTrigger(state: EditorState): Trigger | null {
  const before = textBeforeCaret(state)
  if (!before) return null
  const at = before.text.lastIndexOf('[[')
  if (at < 0) return null
  const query = before.text.slice(at + 2)
  if (query.includes(']') || query.includes('\ufffc') || query.length > MAX_QUERY) return null
  return { from: before.start + at, to: before.start + before.text.length, query }
}

/** Where a menu of the given size goes: below the caret, or above it when there is less room below. */
export function menuPosition(
  caret: { left: number; top: number; bottom: number },
  size: { width: number; height: number },
  viewport: { width: number; height: number },
): { left: number; top: number } {
  const margin = 8
  const below = viewport.height - caret.bottom
  const above = caret.top
  const top = below >= size.height + margin || below >= above ? caret.bottom + 4 : caret.top - size.height - 4
  const left = Math.min(Math.max(margin, caret.left), viewport.width - size.width - margin)
  return { left, top: Math.min(Math.max(margin, top), viewport.height - margin - Math.min(size.height, viewport.height - 2 * margin)) }
}
