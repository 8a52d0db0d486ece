// The caret that rests after a top-level block which has no text line of its own to end
// (a table, diagram, chart, media, code block, picture or rule): where it may stand, and where
// each key takes it. The drawing and the events are in blockEndPlugin.ts.

import { Slice, type Node as PMNode, type ResolvedPos } from '@tiptap/pm/model'
import { NodeSelection, Selection, TextSelection, type EditorState, type Transaction } from '@tiptap/pm/state'
import type { Mappable } from '@tiptap/pm/transform'

/** Blocks after which the caret can rest. */
export const BLOCK_END_TYPES: readonly string[] = ['table', 'diagram', 'chart', 'media', 'codeBlock', 'image', 'horizontalRule']

export function endsWithCaret(node: PMNode | null | undefined): node is PMNode {
  return !!node && BLOCK_END_TYPES.includes(node.type.name)
}

/** A position right after such a block, between two top-level blocks (or at the document's end). */
export function isBlockEnd($pos: ResolvedPos): boolean {
  return $pos.depth === 0 && endsWithCaret($pos.nodeBefore)
}

export class BlockEndSelection extends Selection {
  constructor($pos: ResolvedPos) {
    super($pos, $pos)
  }

  /** The block the caret follows. */
  get block(): PMNode {
    return this.$head.nodeBefore!
  }

  /** Where the block starts. */
  get blockPos(): number {
    return this.head - this.block.nodeSize
  }

  map(doc: PMNode, mapping: Mappable): Selection {
    // The caret stays with its block when something is inserted right after it.
    const $pos = doc.resolve(mapping.map(this.head, -1))
    return isBlockEnd($pos) ? new BlockEndSelection($pos) : Selection.near($pos)
  }

  content(): Slice {
    return Slice.empty
  }

  eq(other: Selection): boolean {
    return other instanceof BlockEndSelection && other.head === this.head
  }

  toJSON(): { type: string; pos: number } {
    return { type: 'blockEnd', pos: this.head }
  }

  static fromJSON(doc: PMNode, json: { pos?: unknown }): BlockEndSelection {
    if (typeof json.pos !== 'number') throw new RangeError('Invalid input for BlockEndSelection.fromJSON')
    return new BlockEndSelection(doc.resolve(json.pos))
  }

  getBookmark(): BlockEndBookmark {
    return new BlockEndBookmark(this.head)
  }

  /** The caret after the block at `pos`, or null when it may not rest there. */
  static after(doc: PMNode, blockPos: number): BlockEndSelection | null {
    const node = doc.nodeAt(blockPos)
    if (!node) return null
    const $pos = doc.resolve(blockPos + node.nodeSize)
    return isBlockEnd($pos) ? new BlockEndSelection($pos) : null
  }
}

// Like the gap cursor, it is drawn by the page rather than by the browser.
BlockEndSelection.prototype.visible = false
Selection.jsonID('blockEnd', BlockEndSelection)

export class BlockEndBookmark {
  constructor(readonly pos: number) {}

  map(mapping: Mappable): BlockEndBookmark {
    return new BlockEndBookmark(mapping.map(this.pos, -1))
  }

  resolve(doc: PMNode): Selection {
    const $pos = doc.resolve(Math.min(this.pos, doc.content.size))
    return isBlockEnd($pos) ? new BlockEndSelection($pos) : Selection.near($pos)
  }
}

export type Direction = 'left' | 'right' | 'up' | 'down'

/** The top-level block holding the position, with where it starts; null at the top level itself. */
function topBlock($pos: ResolvedPos): { node: PMNode; pos: number } | null {
  return $pos.depth >= 1 ? { node: $pos.node(1), pos: $pos.before(1) } : null
}

/**
 * Whether an empty text caret stands on the last line of its top-level block: for a code
 * block any line the browser reports as its last, for a table the last row's last line.
 */
function onLastLine($head: ResolvedPos, block: PMNode, lastVisualLine: () => boolean): boolean {
  if (!lastVisualLine()) return false
  if (block.type.name !== 'table') return true
  // table > row > cell > textblock: in the last row, in the last block of its cell.
  if ($head.depth !== 4) return false
  return $head.index(1) === $head.node(1).childCount - 1 && $head.index(3) === $head.node(3).childCount - 1
}

/**
 * The caret after a block, reached with Right or Down: from the block itself when it is
 * selected, or from inside a code block or table at its very end (Right) or on its last line
 * (Down). `lastVisualLine` asks the browser whether the caret is on its textblock's last line.
 */
export function blockEndFrom(state: EditorState, dir: Direction, lastVisualLine: () => boolean): BlockEndSelection | null {
  if (dir !== 'right' && dir !== 'down') return null
  const { selection, doc } = state
  if (selection instanceof NodeSelection) {
    return selection.$from.depth === 0 && endsWithCaret(selection.node) ? BlockEndSelection.after(doc, selection.from) : null
  }
  if (!(selection instanceof TextSelection) || !selection.empty) return null
  const top = topBlock(selection.$head)
  if (!top || !endsWithCaret(top.node) || top.node.isAtom) return null
  const end = top.pos + top.node.nodeSize
  if (dir === 'right') {
    const last = Selection.findFrom(doc.resolve(end), -1, true)
    if (!last || last.head !== selection.head) return null
  } else if (!onLastLine(selection.$head, top.node, lastVisualLine)) return null
  return BlockEndSelection.after(doc, top.pos)
}

/** Left or Up from the caret: an atom is selected, a code block or table is entered at its end. */
export function leaveBackward(state: EditorState): Transaction | null {
  const { selection, doc } = state
  if (!(selection instanceof BlockEndSelection)) return null
  const { block, blockPos } = selection
  const inside = block.isAtom ? null : Selection.findFrom(doc.resolve(selection.head), -1, true)
  const target = inside && inside.from > blockPos ? inside : NodeSelection.create(doc, blockPos)
  return state.tr.setSelection(target).scrollIntoView()
}

/**
 * Right, Down or Delete from the caret: the next place the caret or a selection can go. At the
 * end of the document Right and Down (`create`) add an empty paragraph there; Delete stays.
 */
export function leaveForward(state: EditorState, create: boolean): Transaction | null {
  const { selection } = state
  if (!(selection instanceof BlockEndSelection)) return null
  const next = selection.$head.nodeAfter ? Selection.findFrom(selection.$head, 1) : null
  if (next) return state.tr.setSelection(next).scrollIntoView()
  if (!create) return state.tr
  return insertParagraph(state, '')
}

/** Backspace from the caret selects the block. */
export function selectBlock(state: EditorState): Transaction | null {
  const { selection } = state
  if (!(selection instanceof BlockEndSelection)) return null
  return state.tr.setSelection(NodeSelection.create(state.doc, selection.blockPos)).scrollIntoView()
}

/** Enter, typing or a composition at the caret: a new paragraph after the block, holding `text`. */
export function insertParagraph(state: EditorState, text: string): Transaction | null {
  const { selection, schema } = state
  if (!(selection instanceof BlockEndSelection)) return null
  const at = selection.head
  const paragraph = schema.nodes.paragraph.create(null, text ? schema.text(text) : null)
  const tr = state.tr.insert(at, paragraph)
  return tr.setSelection(TextSelection.create(tr.doc, at + 1 + text.length)).scrollIntoView()
}

/** Pasting at the caret: the pasted content goes into a new paragraph after the block. */
export function pasteAfter(state: EditorState, slice: Slice): Transaction | null {
  const start = insertParagraph(state, '')
  if (!start) return null
  const single = slice.openStart === 0 && slice.openEnd === 0 && slice.content.childCount === 1 ? slice.content.firstChild : null
  if (single && !single.isInline) return start.replaceSelectionWith(single, false).scrollIntoView()
  return start.replaceSelection(slice).scrollIntoView()
}
