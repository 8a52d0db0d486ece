// Choosing picture files and storing them into the page.

import type { Editor } from '@tiptap/core'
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

/** Inserts a stored picture ("assets/…") at the caret. */
export function insertPicture(editor: Editor, path: string): void {
  editor.chain().focus().insertContent({ type: 'image', attrs: { src: path, alt: '' } }).run()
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
