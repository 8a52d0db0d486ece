// Ctrl+K: set, change or remove the link on the selection (whole linked runs at once).

import type { Editor } from '@tiptap/core'
import { getMarkRange } from '@tiptap/core'
import { promptDialog } from '../../shell/dialogs'

export async function editLink(editor: Editor): Promise<void> {
  const { state } = editor
  const linkType = state.schema.marks.link
  const { from, to, $from } = state.selection
  const range = getMarkRange($from, linkType) ?? (from > 0 ? getMarkRange(state.doc.resolve(from), linkType) : undefined)
  const inLink = editor.isActive('link')
  const current = inLink ? String(editor.getAttributes('link').href ?? '') : ''
  const answer = await promptDialog({
    title: inLink ? 'Edit link' : 'Insert link',
    message: inLink ? 'Leave the URL empty to remove the link.' : undefined,
    label: 'Link URL',
    placeholder: 'https://example.com',
    initial: current || 'https://',
    confirmLabel: inLink ? 'Save' : 'Insert',
    selectAll: false,
  })
  if (answer === null) {
    editor.commands.focus()
    return
  }
  const href = answer.trim()
  // The whole linked run, or the selection.
  const start = inLink && range ? Math.min(range.from, from) : from
  const end = inLink && range ? Math.max(range.to, to) : to
  const chain = editor.chain().focus().setTextSelection({ from: start, to: end })
  if (href === '') chain.unsetLink().run()
  else if (start === end) chain.insertContent({ type: 'text', text: href, marks: [{ type: 'link', attrs: { href } }] }).run()
  else chain.setLink({ href }).run()
}
