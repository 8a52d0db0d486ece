// @vitest-environment jsdom
import { Editor } from '@tiptap/core'
import type { DecorationSet } from '@tiptap/pm/view'
import { afterEach, expect, test } from 'vitest'
import { parseBodyJSON } from '../../body'
import { editorExtensions } from './editorExtensions'

let editor: Editor | null = null
afterEach(() => editor?.destroy())

/** The colouring decorations of the editor's state, as plain records. */
function colouring(ed: Editor): string[] {
  const plugin = ed.state.plugins.find((p) => (p as unknown as { key: string }).key.startsWith('codeBlockColouring$'))!
  const set = plugin.getState(ed.state) as DecorationSet
  return set.find().map((d) => `${d.from}-${d.to} ${(d as unknown as { type: { attrs: { class: string } } }).type.attrs.class}`)
}

test('code blocks stay coloured as after a full colouring while edits touch some of them', () => {
  const markdown = 'Intro\n\n```js\nconst a = 1\n```\n\n- item\n\n  ```python\n  def f(): return 2\n  ```\n\n```\nSELECT * FROM t WHERE x = 1\n```\n\nEnd'
  editor = new Editor({ extensions: editorExtensions({ current: null }), content: parseBodyJSON(markdown) })
  expect(colouring(editor).length).toBeGreaterThan(3)
  const edits: ((ed: Editor) => void)[] = [
    (ed) => ed.commands.insertContentAt(12, 'let b = "x"; '),
    (ed) => ed.commands.insertContentAt(1, 'typed '),
    (ed) => ed.commands.insertContentAt(ed.state.doc.content.size - 2, '```'),
    (ed) => ed.commands.deleteRange({ from: 10, to: 16 }),
  ]
  for (const edit of edits) {
    edit(editor)
    const fresh = new Editor({ extensions: editorExtensions({ current: null }), content: editor.getJSON() })
    expect(colouring(editor)).toEqual(colouring(fresh))
    fresh.destroy()
  }
})
