// Note files changed by other programs while the app runs: the home screen lists them again,
// an open page without unsaved edits shows the new text, and one with unsaved edits asks.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { existsSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { artifactsDir, launchBrowser, realErrors, startServer, waitFor, withPage } from './harness.mjs'

const note = (id, title, body) => `---\nid: ${id}\ntitle: ${title}\nupdatedAt: 2025-03-01T09:30:05Z\n---\n${body}\n`

let browser
let server
before(async () => {
  browser = await launchBrowser()
  server = await startServer({
    notes: {
      'plan.md': note('plan', 'Plan', 'First line.\n\nSecond line.'),
      'list.md': note('list', 'List', 'Eggs.'),
      'gone.md': note('gone', 'Gone soon', 'Text that stays in the page.'),
    },
  })
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

const file = (name) => path.join(server.dataDir, 'notes', name)
const editorText = (page) => page.locator('.ProseMirror').innerText()
const bar = (page) => page.getByTestId('outside-change-bar')

async function openPage(page, title, prefs = {}) {
  assert.equal((await server.call('save_preferences', { prefs })).status, 200)
  await page.goto(server.entryUrl)
  await page.getByTestId('note-list').getByText(title, { exact: true }).click()
  await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
}

test('the home screen lists notes created, changed and deleted by another program, keeping the selection', async () => {
  await withPage(browser, 'live-home', async (page, errors) => {
    await page.goto(server.entryUrl)
    await page.getByTestId('note-list').waitFor()
    await page.getByRole('button', { name: 'List', exact: true }).click({ modifiers: ['Control'] })
    await page.getByTestId('selection-bar').waitFor()

    writeFileSync(file('new.md'), note('new', 'Written elsewhere', 'Hello.'))
    await page.getByRole('button', { name: 'Written elsewhere', exact: true }).waitFor({ timeout: 5000 })
    writeFileSync(file('new.md'), note('new', 'Renamed elsewhere', 'Hello.'))
    await page.getByRole('button', { name: 'Renamed elsewhere', exact: true }).waitFor({ timeout: 5000 })
    rmSync(file('new.md'))
    await page.getByRole('button', { name: 'Renamed elsewhere', exact: true }).waitFor({ state: 'detached', timeout: 5000 })
    // Nothing the user was doing was lost on the way.
    assert.match(await page.getByTestId('selection-bar').innerText(), /1 selected/)
    assert.deepEqual(realErrors(errors), [])
  })
})

test('an open page without unsaved edits shows the new text in place, the caret kept', async () => {
  await withPage(browser, 'live-clean-page', async (page, errors) => {
    await openPage(page, 'Plan')
    await page.locator('.ProseMirror').getByText('Second line.').click()
    await page.keyboard.press('End')

    writeFileSync(file('plan.md'), note('plan', 'Plan', 'First line, changed elsewhere.\n\nSecond line.'))
    await waitFor(async () => (await editorText(page)).includes('changed elsewhere'), 5000, 'the reload')
    assert.equal(await bar(page).count(), 0)
    // The caret is still in the second paragraph and typing goes on there; the page saves it.
    await page.keyboard.type(' Typed after.')
    await waitFor(() => readFileSync(file('plan.md'), 'utf8').includes('Second line. Typed after.'), 5000, 'the save')
    assert.match(readFileSync(file('plan.md'), 'utf8'), /First line, changed elsewhere\./)
    // The page's own save is not reported back as a change from outside.
    await page.waitForTimeout(1500)
    assert.equal(await bar(page).count(), 0)
    assert.equal((await server.call('list_trash')).body.length, 0)
    assert.deepEqual(realErrors(errors), [])
  })
})

test('a page with unsaved edits asks: "Load theirs" drops them, "Keep mine" saves them and keeps the other version in the bin', async () => {
  await withPage(browser, 'live-conflict', async (page, errors) => {
    // Saving by hand only, so the page keeps its unsaved edits while the file changes.
    await openPage(page, 'List', { 'vederuzo:autoSave': 'off' })
    await page.locator('.ProseMirror').getByText('Eggs.').click()
    await page.keyboard.press('End')
    await page.keyboard.type(' Milk.')

    writeFileSync(file('list.md'), note('list', 'List', 'Eggs. Bread from the other program.'))
    await bar(page).waitFor({ timeout: 5000 })
    assert.match(await bar(page).innerText(), /This page was changed outside Duzarer\./)
    for (const theme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: theme })
      await page.screenshot({ path: path.join(artifactsDir, `outside-conflict-${theme}.png`) })
    }
    await page.emulateMedia({ colorScheme: 'light' })
    await bar(page).getByRole('button', { name: 'Load theirs' }).click()
    await bar(page).waitFor({ state: 'detached' })
    await waitFor(async () => (await editorText(page)).includes('Bread from the other program.'), 5000, 'their text')
    assert.doesNotMatch(await editorText(page), /Milk/)
    assert.match(readFileSync(file('list.md'), 'utf8'), /Eggs\. Bread from the other program\.\n/)

    await page.locator('.ProseMirror').getByText('Bread from the other program.').click()
    await page.keyboard.press('End')
    await page.keyboard.type(' Butter.')
    writeFileSync(file('list.md'), note('list', 'List', 'Eggs. Bread from the other program. Jam.'))
    await bar(page).waitFor({ timeout: 5000 })
    await bar(page).getByRole('button', { name: 'Keep mine' }).click()
    await bar(page).waitFor({ state: 'detached' })
    assert.match(await editorText(page), /Butter\./)
    await page.keyboard.press('Control+s')
    await waitFor(() => readFileSync(file('list.md'), 'utf8').includes('Butter.'), 5000, 'the save of mine')
    assert.doesNotMatch(readFileSync(file('list.md'), 'utf8'), /Jam/)
    // The other program's version was not lost: the save kept it in the Recycle Bin.
    await page.getByTestId('outside-change-notice').waitFor()
    const bin = (await server.call('list_trash')).body
    assert.deepEqual(bin.map((item) => item.title), ['List (changed outside)'])
    assert.match((await server.call('preview_trash_item', { id: bin[0].id })).body.body, /Jam\./)
    assert.deepEqual(realErrors(errors), [])
  })
})

test('a page whose file was deleted outside keeps its text and can be saved again', async () => {
  await withPage(browser, 'live-removed', async (page, errors) => {
    await openPage(page, 'Gone soon')
    rmSync(file('gone.md'))
    await bar(page).waitFor({ timeout: 5000 })
    assert.match(await bar(page).innerText(), /deleted outside Duzarer/)
    assert.match(await editorText(page), /Text that stays in the page\./)
    await page.screenshot({ path: path.join(artifactsDir, 'outside-removed.png') })
    await bar(page).getByRole('button', { name: 'Save again' }).click()
    await bar(page).waitFor({ state: 'detached' })
    await waitFor(() => existsSync(file('gone.md')) && readFileSync(file('gone.md'), 'utf8').includes('Text that stays in the page.'), 5000, 'the file again')
    assert.deepEqual(realErrors(errors), [])
  })
})
