// A note file edited by another program while its page is open: the page's next save keeps
// the other program's version in the Recycle Bin, and the page says so.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { artifactsDir, launchBrowser, realErrors, startServer, waitFor, withPage } from './harness.mjs'

let browser
let server

before(async () => {
  browser = await launchBrowser()
  server = await startServer({
    notes: { 'plan.md': '---\nid: plan\ntitle: Plan\nupdatedAt: 2025-03-01T09:30:05Z\n---\nFirst line.\n' },
  })
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

const planFile = () => path.join(server.dataDir, 'notes', 'plan.md')

test('an edit made outside survives the save of the open page', async () => {
  await withPage(browser, 'outside-change', async (page, errors) => {
    // Saved by hand, so that the page holds unsaved edits when the file changes behind it.
    assert.equal((await server.call('save_preferences', { prefs: { 'vederuzo:autoSave': 'off' } })).status, 200)
    await page.goto(server.entryUrl)
    await page.getByTestId('note-list').getByText('Plan', { exact: true }).click()
    await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
    await page.locator('.ProseMirror').getByText('First line.').click()
    await page.keyboard.press('End')
    await page.keyboard.type(' Typed in the page.')

    // Another editor adds a line to the file behind the open page, and the page is saved at
    // once: whether or not the page has heard of the change yet, the user's text is written
    // and the other version is kept.
    writeFileSync(planFile(), readFileSync(planFile(), 'utf8').replace('First line.\n', 'First line.\nAdded elsewhere.\n'))
    await page.keyboard.press('Control+s')
    const notice = page.getByTestId('outside-change-notice')
    await notice.waitFor()
    assert.match(await notice.innerText(), /changed by another program.*Recycle Bin as “Plan \(changed outside\)”/s)
    await page.screenshot({ path: path.join(artifactsDir, 'outside-change-notice.png') })

    // Both versions are there: the page's in its file, the other one in the bin.
    assert.match(readFileSync(planFile(), 'utf8'), /First line\. Typed in the page\./)
    assert.doesNotMatch(readFileSync(planFile(), 'utf8'), /Added elsewhere/)
    const bin = (await server.call('list_trash')).body
    assert.deepEqual(bin.map((item) => item.title), ['Plan (changed outside)'])
    const kept = (await server.call('preview_trash_item', { id: bin[0].id })).body
    assert.equal(kept.body, 'First line.\nAdded elsewhere.\n')

    // Later saves of the page keep nothing more, and the notice can be dismissed.
    await notice.getByRole('button', { name: 'Dismiss' }).click()
    await notice.waitFor({ state: 'detached' })
    await page.locator('.ProseMirror').getByText('Typed in the page.').click()
    await page.keyboard.press('End')
    await page.keyboard.type(' More.')
    await page.keyboard.press('Control+s')
    await waitFor(() => readFileSync(planFile(), 'utf8').includes('More.'), 5000, 'the next save')
    assert.equal((await server.call('list_trash')).body.length, 1)

    // Restored, the kept version is a page of its own beside the original.
    assert.equal((await server.call('restore_trash_item', { id: bin[0].id })).body, 1)
    const titles = (await server.call('list_notes')).body.map((n) => n.title).sort()
    assert.deepEqual(titles, ['Plan', 'Plan (changed outside)'])
    assert.deepEqual(realErrors(errors), [])
  })
})
