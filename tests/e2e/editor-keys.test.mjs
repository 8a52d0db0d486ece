// Keys and focus in the editor, by keyboard only: Escape, Ctrl+W and the mouse's back button
// leave the page (popups and dialogs close first), an opened page takes the focus with its caret
// back, and the new page's subject and tag fields stay while they are typed in.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import path from 'node:path'
import { launchBrowser, startServer, waitFor, withPage } from './harness.mjs'

const note = (id, title, body, extra = '') => `---\nid: ${id}\ntitle: ${title}\n${extra}updatedAt: 2025-03-01T09:30:05Z\n---\n${body}\n`

let browser
let server

before(async () => {
  browser = await launchBrowser()
  server = await startServer({
    notes: {
      'plain.md': note('plain', 'Plain page', 'First line\n\nSecond line'),
      'caret.md': note('caret', 'Caret page', 'Alpha line\n\nBravo line\n\nCharlie line', 'cursor: 18\n'),
    },
  })
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

const editorShown = (page) => page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
const homeShown = (page) => page.getByTestId('note-list').waitFor()

async function openNote(page, title) {
  await page.goto(server.entryUrl)
  await page.getByTestId('note-list').getByText(title, { exact: true }).click()
  await editorShown(page)
}

/** The page's non-empty paragraphs. */
const paragraphs = async (page) => (await page.locator('.ProseMirror > p').allInnerTexts()).filter((t) => t.trim())

/** Whether the focus is in the page's text. */
const textFocused = (page) => page.evaluate(() => !!document.activeElement?.closest('.ProseMirror'))

test('Escape with the caret in the text leaves the page; a menu, a toolbar popup and the find bar close first', async () => {
  await withPage(browser, 'keys-escape', async (page) => {
    await openNote(page, 'Plain page')
    await page.locator('.ProseMirror p').last().click()

    // The block menu at the caret takes the first Escape.
    await page.keyboard.type('/')
    await page.getByTestId('slash-menu').waitFor()
    await page.keyboard.press('Escape')
    await page.getByTestId('slash-menu').waitFor({ state: 'detached' })
    assert.equal(await page.getByTestId('editor').count(), 1)
    await page.keyboard.press('Backspace')

    // A colour menu opened from the toolbar (the caret stays in the text) closes first.
    await page.getByTestId('text-color').click()
    await page.getByRole('button', { name: 'Automatic' }).waitFor()
    await page.keyboard.press('Escape')
    await page.getByRole('button', { name: 'Automatic' }).waitFor({ state: 'detached' })
    assert.equal(await page.getByTestId('editor').count(), 1)

    // The find bar closes first, also when the caret went back to the text.
    await page.keyboard.press('Control+f')
    await page.getByTestId('find-bar').waitFor()
    await page.locator('.ProseMirror p').first().click()
    await page.keyboard.press('Escape')
    await page.getByTestId('find-bar').waitFor({ state: 'detached' })
    assert.equal(await textFocused(page), true)

    await page.keyboard.press('Escape')
    await homeShown(page)
  })
})

test('Ctrl+W and the mouse back button close the innermost dialog, then leave the page', async () => {
  await withPage(browser, 'keys-ctrl-w', async (page) => {
    await openNote(page, 'Plain page')
    await page.locator('.ProseMirror p').first().click()
    await page.getByTestId('export-button').click()
    await page.getByTestId('export-dialog').waitFor()
    await page.keyboard.press('Control+w')
    await page.getByTestId('export-dialog').waitFor({ state: 'detached' })
    assert.equal(await page.getByTestId('editor').count(), 1)

    // The settings dialog, closed by the mouse's back button.
    await page.getByTestId('settings-button').click()
    const settings = page.getByRole('dialog', { name: /Settings/ })
    await settings.waitFor()
    // The mouse's back button, as Chromium's input layer delivers it.
    const cdp = await page.context().newCDPSession(page)
    const back = async () => {
      for (const type of ['mousePressed', 'mouseReleased'])
        await cdp.send('Input.dispatchMouseEvent', { type, x: 300, y: 300, button: 'back', buttons: type === 'mousePressed' ? 8 : 0, clickCount: 1 })
    }
    await back()
    await settings.waitFor({ state: 'detached' })
    assert.equal(await page.getByTestId('editor').count(), 1)
    await back()
    await homeShown(page)
  })
})

test('opening a page by keyboard puts the focus in its text, with the caret where it was left', async () => {
  await withPage(browser, 'keys-open-focus', async (page) => {
    await page.goto(server.entryUrl)
    await page.getByRole('button', { name: 'Plain page' }).focus()
    await page.keyboard.press('Enter')
    await editorShown(page)
    assert.equal(await textFocused(page), true)
    await page.keyboard.press('Control+Home')
    await page.keyboard.type('Typed ')
    assert.deepEqual((await paragraphs(page)).slice(0, 2), ['Typed First line', 'Second line'])
    await page.keyboard.press('Escape')
    await homeShown(page)

    // The stored caret (in "Bravo line") comes back, focused: keys go on from there at once.
    await page.getByTestId('note-list').getByText('Caret page', { exact: true }).click()
    await editorShown(page)
    assert.equal(await textFocused(page), true)
    await page.keyboard.type('X')
    assert.deepEqual((await paragraphs(page)).slice(0, 3), ['Alpha line', 'BraXvo line', 'Charlie line'])
    // Home pressed straight after opening is not lost.
    await page.keyboard.press('Escape')
    await homeShown(page)
    await page.getByTestId('note-list').getByText('Caret page', { exact: true }).click()
    await editorShown(page)
    await page.keyboard.press('Home')
    await page.keyboard.type('Y')
    assert.deepEqual((await paragraphs(page)).slice(0, 3), ['Alpha line', 'YBraXvo line', 'Charlie line'])
  })
})

test('the subject and tag fields of a new page stay while typed in, through the first automatic save', async () => {
  await withPage(browser, 'keys-new-page-form', async (page) => {
    await page.goto(server.entryUrl)
    // Started by keyboard: the new page's title takes the keys at once.
    await page.getByRole('button', { name: 'New note' }).focus()
    await page.keyboard.press('Enter')
    await editorShown(page)
    await page.keyboard.type('Form page')
    await page.keyboard.press('Enter')
    await page.keyboard.type('Scien')
    // The first automatic save gives the page its id.
    await waitFor(async () => (await server.call('list_notes')).body.some((n) => n.title === 'Form page'), 5000, 'the first save')
    await page.waitForTimeout(300)
    await page.keyboard.type('ce')
    await page.keyboard.press('Enter')
    await page.keyboard.type('physics')
    await page.keyboard.press('Enter')
    assert.equal(await page.getByTestId('new-page-form').count(), 1)
    await page.keyboard.press('Shift+Enter')
    await page.keyboard.type('Body text')
    const id = (await server.call('list_notes')).body.find((n) => n.title === 'Form page').id
    await waitFor(() => /Body text/.test(readFileSync(path.join(server.dataDir, 'notes', `${id}.md`), 'utf8')), 5000, 'the body saved')
    const file = readFileSync(path.join(server.dataDir, 'notes', `${id}.md`), 'utf8')
    assert.match(file, /^subject: Science$/m)
    assert.match(file, /physics/)
  })
})
