// Keyboard rules on top of the usual editing: moving through tables with Enter, stepping out of
// code blocks, indenting top-level paragraphs, lifting list items, and the heading shortcuts.

import { Extension, type Editor } from '@tiptap/core'
import type { Node as PMNode, ResolvedPos } from '@tiptap/pm/model'
import { Plugin, PluginKey, TextSelection, type EditorState, type Transaction } from '@tiptap/pm/state'
import { liftListItem, sinkListItem } from '@tiptap/pm/schema-list'
import { MAX_INDENT } from '../../body'
import { touchedTopRanges } from './changedRanges'

const LIST_ITEMS = ['listItem', 'taskItem']
const LISTS = ['bulletList', 'orderedList', 'taskList']

function isTopParagraph($pos: ResolvedPos): boolean {
  return $pos.depth === 1 && $pos.parent.type.name === 'paragraph'
}

/** Depth of the innermost node of one of `names` around the position, or -1. */
function depthOf($pos: ResolvedPos, names: readonly string[]): number {
  for (let d = $pos.depth; d > 0; d--) if (names.includes($pos.node(d).type.name)) return d
  return -1
}

/** The caret sits at the start of the first block of a list item. */
function atItemStart($pos: ResolvedPos): number {
  const d = depthOf($pos, LIST_ITEMS)
  if (d < 0 || $pos.parentOffset !== 0 || $pos.depth !== d + 1 || $pos.index(d) !== 0) return -1
  return d
}

/** Top-level paragraphs touched by the selection, as [pos, node]. */
function selectedTopParagraphs(state: EditorState): [number, PMNode][] {
  const found: [number, PMNode][] = []
  const { from, to } = state.selection
  state.doc.nodesBetween(from, to, (node, pos, parent) => {
    if (parent === state.doc && node.type.name === 'paragraph') found.push([pos, node])
    return false
  })
  return found
}

function setIndent(tr: Transaction, pos: number, node: PMNode, indent: number): void {
  tr.setNodeMarkup(pos, undefined, { ...node.attrs, indent: Math.max(0, Math.min(MAX_INDENT, indent)) })
}

function insertTab(editor: Editor): boolean {
  return editor.commands.insertContent('\t')
}

function enterInTable(editor: Editor): boolean {
  const { state, view } = editor
  const { $from, empty } = state.selection
  if (!empty) return false
  const cellDepth = depthOf($from, ['tableCell', 'tableHeader'])
  if (cellDepth < 0 || $from.depth !== cellDepth + 1) return false
  const tableDepth = cellDepth - 2
  const table = $from.node(tableDepth)
  const rowIndex = $from.index(tableDepth)
  const colIndex = $from.index(cellDepth - 1)
  const tr = state.tr
  if (rowIndex + 1 < table.childCount) {
    const rowPos = $from.posAtIndex(rowIndex + 1, tableDepth)
    const row = table.child(rowIndex + 1)
    let cellPos = rowPos + 1
    const target = Math.min(colIndex, row.childCount - 1)
    for (let i = 0; i < target; i++) cellPos += row.child(i).nodeSize
    tr.setSelection(TextSelection.near(tr.doc.resolve(cellPos + 1)))
  } else {
    const after = $from.after(tableDepth)
    const next = tr.doc.resolve(after).nodeAfter
    if (!next || next.type.name !== 'paragraph') tr.insert(after, state.schema.nodes.paragraph.create())
    tr.setSelection(TextSelection.create(tr.doc, after + 1))
  }
  view.dispatch(tr.scrollIntoView())
  return true
}

function stepOutOfCode(editor: Editor, above: boolean): boolean {
  const { state, view } = editor
  const { $from } = state.selection
  if (!$from.parent.type.spec.code) return false
  const depth = $from.depth
  const tr = state.tr
  if (above) {
    const before = $from.before(depth)
    const prev = tr.doc.resolve(before).nodeBefore
    if (prev && prev.type.name === 'paragraph') {
      tr.setSelection(TextSelection.create(tr.doc, before - 1))
    } else {
      tr.insert(before, state.schema.nodes.paragraph.create())
      tr.setSelection(TextSelection.create(tr.doc, before + 1))
    }
  } else {
    const after = $from.after(depth)
    const next = tr.doc.resolve(after).nodeAfter
    if (!next || next.type.name !== 'paragraph') tr.insert(after, state.schema.nodes.paragraph.create())
    tr.setSelection(TextSelection.create(tr.doc, after + 1))
  }
  view.dispatch(tr.scrollIntoView())
  return true
}

/** After lifting an item out of an ordered list, the second half keeps counting from the first. */
function continueNumbering(tr: Transaction, around: number): void {
  const $pos = tr.doc.resolve(Math.min(around, tr.doc.content.size))
  const depth = Math.max(0, $pos.depth - 1)
  const parent = $pos.node(depth)
  const index = $pos.index(depth)
  const start = $pos.start(depth)
  const prev = index > 0 ? parent.child(index - 1) : null
  const next = index + 1 < parent.childCount ? parent.child(index + 1) : null
  if (prev?.type.name !== 'orderedList' || next?.type.name !== 'orderedList') return
  let nextPos = start
  for (let i = 0; i <= index; i++) nextPos += parent.child(i).nodeSize
  tr.setNodeMarkup(nextPos, undefined, { ...next.attrs, start: (prev.attrs.start ?? 1) + prev.childCount })
}

function backspace(editor: Editor): boolean {
  const { state, view } = editor
  const { $from, empty } = state.selection
  if (!empty || $from.parentOffset !== 0) return false
  if (isTopParagraph($from) && $from.parent.attrs.indent > 0) {
    const tr = state.tr
    setIndent(tr, $from.before(1), $from.parent, $from.parent.attrs.indent - 1)
    view.dispatch(tr)
    return true
  }
  const itemDepth = atItemStart($from)
  if (itemDepth >= 0) {
    const itemType = $from.node(itemDepth).type
    const lifted = liftListItem(itemType)(state, (tr) => {
      continueNumbering(tr, tr.selection.from)
      view.dispatch(tr)
    })
    return lifted
  }
  if (isTopParagraph($from)) {
    const index = $from.index(0)
    const prev = index > 0 ? state.doc.child(index - 1) : null
    if (prev && LISTS.includes(prev.type.name)) {
      // The paragraph's text continues the last line of the list.
      const paraPos = $from.before(1)
      let lastEnd = -1
      prev.descendants((node, pos) => {
        if (node.isTextblock) lastEnd = paraPos - prev.nodeSize + 1 + pos + node.nodeSize - 1
      })
      if (lastEnd < 0) return false
      const content = $from.parent.content
      const tr = state.tr.delete(paraPos, paraPos + $from.parent.nodeSize)
      tr.insert(lastEnd, content)
      tr.setSelection(TextSelection.create(tr.doc, lastEnd))
      view.dispatch(tr.scrollIntoView())
      return true
    }
  }
  return false
}

function tab(editor: Editor): boolean {
  const { state, view } = editor
  const { $from, empty } = state.selection
  if ($from.parent.type.spec.code) return insertTab(editor)
  const itemDepth = empty ? atItemStart($from) : -1
  if (itemDepth >= 0) return sinkListItem($from.node(itemDepth).type)(state, view.dispatch) || true
  const paragraphs = selectedTopParagraphs(state)
  if ((!empty && paragraphs.length > 1) || (empty && isTopParagraph($from) && $from.parentOffset === 0)) {
    const tr = state.tr
    for (const [pos, node] of paragraphs) setIndent(tr, pos, node, node.attrs.indent + 1)
    view.dispatch(tr)
    return true
  }
  return insertTab(editor)
}

function shiftTab(editor: Editor): boolean {
  const { state, view } = editor
  const { $from, empty } = state.selection
  const itemDepth = depthOf($from, LIST_ITEMS)
  if (itemDepth >= 0) {
    liftListItem($from.node(itemDepth).type)(state, view.dispatch)
    return true
  }
  const indented = selectedTopParagraphs(state).filter(([, node]) => node.attrs.indent > 0)
  if (indented.length) {
    const tr = state.tr
    for (const [pos, node] of indented) setIndent(tr, pos, node, node.attrs.indent - 1)
    view.dispatch(tr)
    return true
  }
  if (empty && $from.parent.textBetween(Math.max(0, $from.parentOffset - 1), $from.parentOffset) === '\t') {
    view.dispatch(state.tr.delete($from.pos - 1, $from.pos))
  }
  return true
}

function enter(editor: Editor): boolean {
  if (enterInTable(editor)) return true
  const { state, view } = editor
  const { $from, empty } = state.selection
  if (empty && isTopParagraph($from) && $from.parent.content.size === 0 && $from.parent.attrs.indent > 0) {
    const tr = state.tr
    setIndent(tr, $from.before(1), $from.parent, $from.parent.attrs.indent - 1)
    view.dispatch(tr)
    return true
  }
  return false
}

function shiftEnter(editor: Editor): boolean {
  const { state, view } = editor
  const { $from } = state.selection
  const shapeDepth = depthOf($from, ['shape'])
  if (shapeDepth >= 0) {
    const after = $from.after(shapeDepth)
    const tr = state.tr.insert(after, state.schema.nodes.paragraph.create())
    tr.setSelection(TextSelection.create(tr.doc, after + 1))
    view.dispatch(tr.scrollIntoView())
    return true
  }
  if (isTopParagraph($from)) return editor.commands.splitBlock()
  return false
}

const nestedIndentKey = new PluginKey('nestedIndent')

/** Indents exist only on top-level paragraphs: a paragraph moved into a list, quote or cell loses its indent. */
function nestedIndentPlugin(): Plugin {
  return new Plugin({
    key: nestedIndentKey,
    appendTransaction: (trs, _old, state) => {
      if (!trs.some((tr) => tr.docChanged)) return null
      let tr: Transaction | null = null
      for (const [from, to] of touchedTopRanges(trs)) {
        state.doc.nodesBetween(from, to, (node, pos, parent) => {
          if (node.type.name === 'paragraph' && parent !== state.doc && node.attrs.indent) {
            tr ??= state.tr
            tr.setNodeMarkup(pos, undefined, { ...node.attrs, indent: 0 })
          }
          return !node.isTextblock
        })
      }
      return tr
    },
  })
}

export const WritingKeys = Extension.create({
  name: 'writingKeys',
  priority: 1000,
  addKeyboardShortcuts() {
    const editor = this.editor
    const heading = (level: 1 | 2 | 3) => () => editor.chain().focus().toggleHeading({ level }).run()
    return {
      Enter: () => enter(editor),
      'Shift-Enter': () => shiftEnter(editor),
      'Mod-Enter': () => stepOutOfCode(editor, false),
      'Mod-Shift-Enter': () => stepOutOfCode(editor, true),
      Backspace: () => backspace(editor),
      Tab: () => tab(editor),
      'Shift-Tab': () => shiftTab(editor),
      'Mod-1': heading(1),
      'Mod-2': heading(2),
      'Mod-3': heading(3),
      'Mod-Shift-x': () => editor.chain().focus().toggleStrike().run(),
    }
  },
  addProseMirrorPlugins() {
    return [nestedIndentPlugin()]
  },
})
