// Variables: inline tokens with a name, to fill in later. Inserting, listing every name with its
// count, and renaming every copy of a name at once.

import type { Editor } from '@tiptap/core'
import type { Node as PMNode } from '@tiptap/pm/model'
import { chainAfterSelection } from '../../editor/plugins/caret'
import { promptDialog } from '../../shell/dialogs'

/** A name as typed: trimmed, without leading "[" and trailing "]". */
export const cleanVariableName = (text: string) => text.trim().replace(/^\[+/, '').replace(/\]+$/, '').trim()

/** Each distinct name with how many times it occurs, in order of first appearance. */
export function variableCounts(doc: PMNode): { name: string; count: number }[] {
  const counts = new Map<string, number>()
  doc.descendants((node) => {
    if (node.type.name === 'variable') {
      const name = String(node.attrs.name ?? '')
      counts.set(name, (counts.get(name) ?? 0) + 1)
    }
    return true
  })
  return [...counts].map(([name, count]) => ({ name, count }))
}

/** Asks for a name and inserts the variable at the caret; an empty name inserts nothing. */
export async function insertVariable(editor: Editor): Promise<void> {
  const answer = await promptDialog({
    title: 'Insert variable',
    message: 'A dynamic variable token to fill in later (e.g. before a PDF export).',
    label: 'Variable name',
    placeholder: 'e.g. name, date, address',
    initial: 'variable',
    confirmLabel: 'Insert',
  })
  const name = cleanVariableName(answer ?? '')
  if (name) chainAfterSelection(editor).insertContent({ type: 'variable', attrs: { name } }).run()
  else editor.commands.focus()
}

/** Gives every variable named `from` the name `to`, in one step; false when nothing changed. */
export function renameVariables(editor: Editor, from: string, to: string): boolean {
  if (!to || to === from) return false
  const tr = editor.state.tr
  editor.state.doc.descendants((node, pos) => {
    if (node.type.name === 'variable' && node.attrs.name === from) tr.setNodeMarkup(pos, undefined, { ...node.attrs, name: to })
    return true
  })
  if (!tr.docChanged) return false
  editor.view.dispatch(tr)
  return true
}

/** Asks for a new name for every variable called `name`. */
export async function promptRenameVariable(editor: Editor, name: string): Promise<void> {
  const count = variableCounts(editor.state.doc).find((v) => v.name === name)?.count ?? 0
  const answer = await promptDialog({
    title: 'Rename variable',
    message: count > 1 ? `Renames all ${count} “${name}” variables in this page.` : `Renames the “${name}” variable.`,
    label: 'Variable name',
    initial: name,
    confirmLabel: 'Rename',
  })
  if (answer !== null) renameVariables(editor, name, cleanVariableName(answer))
  editor.commands.focus()
}
