import { describe, expect, it } from 'vitest'
import { history, undo } from '@tiptap/pm/history'
import { Slice, type Node as PMNode } from '@tiptap/pm/model'
import { EditorState, NodeSelection, Selection, TextSelection, type Transaction } from '@tiptap/pm/state'
import { bodySchema } from '../../body'
import {
  blockEndFrom,
  BlockEndSelection,
  insertParagraph,
  isBlockEnd,
  leaveBackward,
  leaveForward,
  pasteAfter,
  selectBlock,
} from './blockEnd'

const s = bodySchema()
const p = (text = '') => s.nodes.paragraph.create(null, text ? s.text(text) : null)
const image = () => s.nodes.image.create({ src: 'assets/a.png' })
const hr = () => s.nodes.horizontalRule.create()
const code = (text: string) => s.nodes.codeBlock.create(null, s.text(text))
const cell = (text: string) => s.nodes.tableCell.create(null, p(text))
const table = (rows: string[][]) => s.nodes.table.create(null, rows.map((row) => s.nodes.tableRow.create(null, row.map(cell))))
const doc = (...blocks: PMNode[]) => s.nodes.doc.create(null, blocks)

function state(d: PMNode, selection?: (d: PMNode) => Selection): EditorState {
  const st = EditorState.create({ doc: d, schema: s, plugins: [history()] })
  return selection ? st.apply(st.tr.setSelection(selection(st.doc))) : st
}

/** Where each top-level block starts. */
function starts(d: PMNode): number[] {
  const found: number[] = []
  d.forEach((_node, offset) => found.push(offset))
  return found
}

const after = (d: PMNode, index: number) => starts(d)[index] + d.child(index).nodeSize
const caretAfter = (index: number) => (d: PMNode) => new BlockEndSelection(d.resolve(after(d, index)))
const apply = (st: EditorState, tr: Transaction | null) => {
  expect(tr).not.toBeNull()
  return st.apply(tr!)
}
const yes = () => true
const no = () => false

describe('where the block-end caret may rest', () => {
  it('after a top-level table, diagram, chart, media, code block, picture or rule, and nowhere else', () => {
    const blocks: [PMNode, boolean][] = [
      [table([['a']]), true],
      [s.nodes.diagram.create(), true],
      [s.nodes.chart.create(), true],
      [s.nodes.media.create({ kind: 'video', src: 'assets/v.mp4' }), true],
      [code('x'), true],
      [image(), true],
      [hr(), true],
      [p('text'), false],
      [s.nodes.heading.create({ level: 2 }, s.text('h')), false],
      [s.nodes.blockquote.create(null, p('q')), false],
      [s.nodes.bulletList.create(null, s.nodes.listItem.create(null, [p('item'), image()])), false],
    ]
    for (const [block, expected] of blocks) {
      const d = doc(block, p())
      expect(isBlockEnd(d.resolve(block.nodeSize)), block.type.name).toBe(expected)
    }
    // A picture inside a list item is not at the top level.
    const nested = doc(s.nodes.bulletList.create(null, s.nodes.listItem.create(null, [p('item'), image()])), p())
    const imagePos = 1 + 1 + p('item').nodeSize
    expect(nested.nodeAt(imagePos)?.type.name).toBe('image')
    expect(isBlockEnd(nested.resolve(imagePos + 1))).toBe(false)
  })
})

describe('reaching the caret', () => {
  const d = doc(p('intro'), image(), code('let a\nlet b'), table([['h1', 'h2'], ['c1', 'c2']]), p())
  const [, imagePos, codePos, tablePos] = starts(d)
  const codeEnd = codePos + d.child(2).nodeSize - 1
  const lastCellEnd = tablePos + d.child(3).nodeSize - 4

  it('Right or Down on a selected block moves after it; Left and Up do not', () => {
    const selected = state(d, (x) => NodeSelection.create(x, imagePos))
    expect(blockEndFrom(selected, 'right', no)?.head).toBe(after(d, 1))
    expect(blockEndFrom(selected, 'down', no)?.head).toBe(after(d, 1))
    expect(blockEndFrom(selected, 'left', yes)).toBeNull()
    expect(blockEndFrom(selected, 'up', yes)).toBeNull()
    expect(blockEndFrom(state(d, (x) => NodeSelection.create(x, tablePos)), 'right', no)?.head).toBe(after(d, 3))
  })

  it('from inside a code block: Right only at its very end, Down only on its last line', () => {
    const at = (pos: number) => state(d, (x) => TextSelection.create(x, pos))
    expect(blockEndFrom(at(codeEnd), 'right', no)?.head).toBe(after(d, 2))
    expect(blockEndFrom(at(codeEnd - 1), 'right', no)).toBeNull()
    expect(blockEndFrom(at(codeEnd - 1), 'down', yes)?.head).toBe(after(d, 2))
    expect(blockEndFrom(at(codeEnd - 1), 'down', no)).toBeNull()
  })

  it('from inside a table: Right at the end of the last cell, Down from the last row only', () => {
    const at = (pos: number) => state(d, (x) => TextSelection.create(x, pos))
    expect(d.resolve(lastCellEnd).parent.textContent).toBe('c2')
    expect(blockEndFrom(at(lastCellEnd), 'right', no)?.head).toBe(after(d, 3))
    expect(blockEndFrom(at(lastCellEnd - 1), 'right', no)).toBeNull()
    const firstRowCell = tablePos + 4
    expect(d.resolve(firstRowCell).parent.type.name).toBe('paragraph')
    expect(d.resolve(firstRowCell).parent.textContent).toBe('h1')
    expect(blockEndFrom(at(firstRowCell), 'down', yes)).toBeNull()
    // The end of "c2", its cell's start, the end of "c1".
    const lastRowFirstCell = lastCellEnd - 2 - 4
    expect(d.resolve(lastRowFirstCell).parent.type.name).toBe('paragraph')
    expect(d.resolve(lastRowFirstCell).parent.textContent).toBe('c1')
    expect(blockEndFrom(at(lastRowFirstCell), 'down', yes)?.head).toBe(after(d, 3))
  })

  it('never from plain text or a range', () => {
    expect(blockEndFrom(state(d, (x) => TextSelection.create(x, 6)), 'right', yes)).toBeNull()
    expect(blockEndFrom(state(d, (x) => TextSelection.create(x, codePos + 1, codeEnd)), 'right', yes)).toBeNull()
  })
})

describe('leaving the caret', () => {
  const d = doc(image(), code('let a'), table([['h'], ['c']]), hr(), image(), p('end'))

  it('Left and Up select an atom, or enter a code block or table at its end', () => {
    const back = (index: number) => apply(state(d, caretAfter(index)), leaveBackward(state(d, caretAfter(index)))).selection
    const picture = back(0)
    expect(picture).toBeInstanceOf(NodeSelection)
    expect((picture as NodeSelection).node.type.name).toBe('image')
    const inCode = back(1)
    expect(inCode).toBeInstanceOf(TextSelection)
    expect(inCode.$head.parent.type.name).toBe('codeBlock')
    expect(inCode.$head.parentOffset).toBe('let a'.length)
    const inTable = back(2)
    expect(inTable.$head.parent.textContent).toBe('c')
    expect(inTable.$head.parentOffset).toBe(1)
    expect((back(3) as NodeSelection).node.type.name).toBe('horizontalRule')
  })

  it('Right, Down and Delete go to the next place: a text start, or the next atom selected', () => {
    const toCode = apply(state(d, caretAfter(0)), leaveForward(state(d, caretAfter(0)), true)).selection
    expect(toCode.$head.parent.type.name).toBe('codeBlock')
    expect(toCode.$head.parentOffset).toBe(0)
    const toImage = apply(state(d, caretAfter(3)), leaveForward(state(d, caretAfter(3)), false)).selection
    expect((toImage as NodeSelection).node.type.name).toBe('image')
    const toText = apply(state(d, caretAfter(4)), leaveForward(state(d, caretAfter(4)), true)).selection
    expect(toText.$head.parent.textContent).toBe('end')
    expect(toText.$head.parentOffset).toBe(0)
  })

  it('at the end of the document Right and Down add a paragraph; Delete stays', () => {
    const last = doc(p('x'), image())
    const st = state(last, caretAfter(1))
    const moved = apply(st, leaveForward(st, true))
    expect(moved.doc.childCount).toBe(3)
    expect(moved.doc.lastChild?.type.name).toBe('paragraph')
    expect(moved.selection.$head.parent).toBe(moved.doc.lastChild)
    const stayed = apply(st, leaveForward(st, false))
    expect(stayed.doc.eq(last)).toBe(true)
    expect(stayed.selection.eq(st.selection)).toBe(true)
  })

  it('Backspace selects the block, whatever its kind', () => {
    for (const index of [0, 1, 2, 3]) {
      const st = state(d, caretAfter(index))
      const selected = apply(st, selectBlock(st)).selection as NodeSelection
      expect(selected).toBeInstanceOf(NodeSelection)
      expect(selected.node).toBe(d.child(index))
    }
  })
})

describe('writing at the caret', () => {
  const d = doc(p('a'), image(), p('b'))

  it('Enter and typing add a paragraph after the block, with the typed text and the caret after it', () => {
    const st = state(d, caretAfter(1))
    const typed = apply(st, insertParagraph(st, 'Hé'))
    expect(typed.doc.child(2).textContent).toBe('Hé')
    expect(typed.doc.child(3).textContent).toBe('b')
    expect(typed.selection.empty && typed.selection.$head.parent === typed.doc.child(2)).toBe(true)
    expect(typed.selection.$head.parentOffset).toBe(2)
    const entered = apply(st, insertParagraph(st, ''))
    expect(entered.doc.child(2).content.size).toBe(0)
    expect(entered.selection.$head.parent).toBe(entered.doc.child(2))
  })

  it('pasting puts text, or a block, after the block', () => {
    const st = state(d, caretAfter(1))
    const text = apply(st, pasteAfter(st, new Slice(doc(p('pasted')).content, 1, 1)))
    expect(text.doc.child(2).textContent).toBe('pasted')
    expect(text.doc.child(1).type.name).toBe('image')
    const grid = table([['x', 'y']])
    const block = apply(st, pasteAfter(st, new Slice(doc(grid).content, 0, 0)))
    expect(block.doc.child(2).type.name).toBe('table')
    expect(block.doc.child(3).textContent).toBe('b')
  })

  it('undo takes the paragraph away and puts the caret back after the block', () => {
    const st = state(d, caretAfter(1))
    const typed = apply(st, insertParagraph(st, 'x'))
    let undone: EditorState | null = null
    undo(typed, (tr) => (undone = typed.apply(tr)))
    expect(undone).not.toBeNull()
    expect(undone!.doc.eq(d)).toBe(true)
    expect(undone!.selection).toBeInstanceOf(BlockEndSelection)
    expect(undone!.selection.head).toBe(after(d, 1))
  })
})

describe('the caret as a selection', () => {
  const d = doc(p('a'), image(), p('b'))

  it('survives JSON and compares by position', () => {
    const sel = caretAfter(1)(d)
    const back = Selection.fromJSON(d, sel.toJSON())
    expect(back).toBeInstanceOf(BlockEndSelection)
    expect(back.eq(sel)).toBe(true)
    expect(sel.eq(new BlockEndSelection(d.resolve(after(d, 0))))).toBe(false)
    expect(sel.eq(TextSelection.create(d, after(d, 1) + 1))).toBe(false)
    expect(sel.empty).toBe(true)
  })

  it('follows its block through edits, stays with it when text is inserted after it, and falls back when the block goes', () => {
    const st = state(d, caretAfter(1))
    const typedBefore = st.apply(st.tr.insertText('zz', 2))
    expect(typedBefore.selection).toBeInstanceOf(BlockEndSelection)
    expect(typedBefore.selection.head).toBe(st.selection.head + 2)
    const insertedAfter = st.apply(st.tr.insert(st.selection.head, p('new')))
    expect(insertedAfter.selection.head).toBe(st.selection.head)
    expect(insertedAfter.selection).toBeInstanceOf(BlockEndSelection)
    const removed = st.apply(st.tr.delete(after(d, 0), after(d, 1)))
    expect(removed.selection).toBeInstanceOf(TextSelection)
  })
})
