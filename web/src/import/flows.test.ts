import { EditorState, TextSelection } from '@tiptap/pm/state'
import type { EditorView } from '@tiptap/pm/view'
import { expect, test } from 'vitest'
import { bodyMarkdown, bodySchema, parseBody } from '../body'
import { importIntoPage, importTableAfterBlock, importTableAtCaret } from './flows'
import { fileOf as file, xlsx } from './testFiles'

/** The part of an editor view the flows use: its state and dispatch. */
function pageView(markdown: string, caret?: (text: string) => number) {
  const doc = parseBody(markdown, bodySchema())
  let state = EditorState.create({ doc })
  if (caret) state = state.apply(state.tr.setSelection(TextSelection.create(state.doc, caret(markdown))))
  const view = {
    get state() {
      return state
    },
    dispatch: (tr: Parameters<EditorState['apply']>[0]) => (state = state.apply(tr)),
    isDestroyed: false,
  }
  return { view: view as unknown as EditorView, markdown: () => bodyMarkdown(state.doc) }
}

test('a document goes to the end of the page, before its closing empty paragraph', async () => {
  const page = pageView('Intro\n\n')
  const notice = await importIntoPage(page.view, file('list.txt', 'one\ntwo'), null, () => undefined)
  expect(notice).toBe('Imported "list.txt"')
  expect(page.markdown()).toBe('Intro\none\ntwo')
})

test('a workbook goes in as a table at the caret; an empty file only says so', async () => {
  const page = pageView('Before after', () => 'Before'.length + 1)
  const book = await xlsx([{ name: 'S', rows: [[{ v: 'a' }, { v: 'b' }], [{ v: 1 }, { v: 2 }]] }])
  expect(await importTableAtCaret(page.view, file('t.xlsx', book))).toEqual({})
  expect(page.markdown()).toBe('Before\n\n| a | b |\n| --- | --- |\n| 1 | 2 |\n\n&#32;after')
  expect(await importTableAtCaret(page.view, file('e.csv', ',\n'))).toEqual({ info: 'That file has no rows to import.' })
})

test('a dropped table goes after the top-level block under the pointer', async () => {
  const page = pageView('First\nSecond')
  expect(await importTableAfterBlock(page.view, file('d.csv', 'x;y\n1;2'), 3)).toBe(true)
  expect(page.markdown()).toBe('First\n\n| x | y |\n| --- | --- |\n| 1 | 2 |\n\nSecond')
  expect(await importTableAfterBlock(page.view, file('d.csv', ''), 3)).toBe(false)
})
