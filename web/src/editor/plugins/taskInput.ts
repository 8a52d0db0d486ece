// "[ ] " or "[x] " typed at the start of a paragraph or of a list item makes a task item, as in
// other editors: "- [ ] " becomes a task, never a bullet holding "[ ]".

import { Extension, InputRule } from '@tiptap/core'
import { Fragment, type Node as PMNode } from '@tiptap/pm/model'
import { TextSelection, type Transaction } from '@tiptap/pm/state'
import { findWrapping } from '@tiptap/pm/transform'

export const TASK_MARKER = /^\s*\[([ xX]?)\]\s$/

const PLAIN_LISTS = ['bulletList', 'orderedList']

/**
 * Turns the list item around `pos` (the start of its first block) into a task item. The items
 * before and after it stay in lists of their own kind; an ordered list after it keeps counting.
 */
function listItemToTask(tr: Transaction, pos: number, checked: boolean): boolean {
  const $pos = tr.doc.resolve(pos)
  const itemDepth = $pos.depth - 1
  if (itemDepth < 2 || $pos.index(itemDepth) !== 0) return false
  const item = $pos.node(itemDepth)
  const list = $pos.node(itemDepth - 1)
  if (item.type.name !== 'listItem' || !PLAIN_LISTS.includes(list.type.name)) return false
  const { taskList, taskItem } = tr.doc.type.schema.nodes
  const index = $pos.index(itemDepth - 1)
  const items: PMNode[] = []
  list.forEach((child) => items.push(child))
  const parts: PMNode[] = []
  if (index > 0) parts.push(list.type.create(list.attrs, items.slice(0, index)))
  parts.push(taskList.create({ tight: list.attrs.tight ?? true }, taskItem.create({ checked }, item.content)))
  if (index < items.length - 1) {
    const attrs = list.type.name === 'orderedList' ? { ...list.attrs, start: (list.attrs.start ?? 1) + index + 1 } : list.attrs
    parts.push(list.type.create(attrs, items.slice(index + 1)))
  }
  const listPos = $pos.before(itemDepth - 1)
  tr.replaceWith(listPos, listPos + list.nodeSize, Fragment.from(parts))
  // Into the task list, its item and the item's first block.
  const caret = listPos + (index > 0 ? parts[0].nodeSize : 0) + 3
  tr.setSelection(TextSelection.create(tr.doc, caret))
  return true
}

/** Wraps the paragraph at `pos` in a task list of one item. */
function paragraphToTask(tr: Transaction, pos: number, checked: boolean): boolean {
  const $pos = tr.doc.resolve(pos)
  if ($pos.parent.type.name !== 'paragraph') return false
  // The first block of a task item is already a task.
  if ($pos.depth > 1 && $pos.node(-1).type.name === 'taskItem' && $pos.index(-1) === 0) return false
  const range = $pos.blockRange()
  const { taskList, taskItem } = tr.doc.type.schema.nodes
  const wrapping = range && findWrapping(range, taskList)
  if (!range || !wrapping) return false
  // A paragraph keeps no indent inside a list.
  tr.setNodeMarkup($pos.before(), undefined, { ...$pos.parent.attrs, indent: 0 })
  tr.wrap(range, wrapping.map((w) => (w.type === taskItem ? { type: taskItem, attrs: { checked } } : w)))
  return true
}

export const TaskInput = Extension.create({
  name: 'taskInput',
  addInputRules() {
    return [
      new InputRule({
        find: TASK_MARKER,
        handler: ({ state, range, match }) => {
          const { tr } = state
          const checked = (match[1] ?? '').toLowerCase() === 'x'
          tr.delete(range.from, range.to)
          const pos = tr.mapping.map(range.from)
          if (listItemToTask(tr, pos, checked) || paragraphToTask(tr, pos, checked)) return
          return null
        },
      }),
    ]
  },
})
