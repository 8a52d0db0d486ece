// Choosing picture files and storing them into the page.

import type { Editor, JSONContent } from '@tiptap/core'
import { NodeSelection } from '@tiptap/pm/state'
import { backend } from '../../shell/backend'
import { extensionFor } from './assets'

/** The system's file chooser; resolves with the files picked (none when cancelled). */
export function chooseFiles(accept: string, multiple = true): Promise<File[]> {
  return new Promise((resolve) => {
    const input = document.createElement('input')
    input.type = 'file'
    input.accept = accept
    input.multiple = multiple
    input.onchange = () => resolve(Array.from(input.files ?? []))
    input.click()
  })
}

/**
 * Inserts content at the caret; with a picture or another block selected, just after it
 * rather than in its place (a second picture chosen from a panel joins the first).
 */
export function insertAtCaret(editor: Editor, content: JSONContent): void {
  const { selection } = editor.state
  const chain = editor.chain().focus()
  if (selection instanceof NodeSelection) chain.insertContentAt(selection.to, content).run()
  else chain.insertContent(content).run()
}

/** Inserts a stored picture ("assets/…") at the caret. */
export function insertPicture(editor: Editor, path: string): void {
  insertAtCaret(editor, { type: 'image', attrs: { src: path, alt: '' } })
}

export async function pickPictures(editor: Editor, reportError: (e: unknown) => void): Promise<void> {
  const files = await chooseFiles('image/*')
  for (const file of files) {
    try {
      insertPicture(editor, await backend.saveAsset(new Uint8Array(await file.arrayBuffer()), extensionFor(file)))
    } catch (error) {
      reportError(error)
    }
  }
}
