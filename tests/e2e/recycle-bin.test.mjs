// The Recycle Bin dialog against the real backend: restore, delete forever, empty, expiry.
// Bin contents are written as files (notes and their tombstones) after the server started,
// so the start-up purge leaves even expired items alone.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import path from 'node:path'
import { existsSync, mkdirSync } from 'node:fs'
import { artifactsDir, launchBrowser, realErrors, waitFor, withPage, withServer } from './harness.mjs'
import { DAY, trashImage, trashNote } from './trashFiles.mjs'

let browser
before(async () => {
  browser = await launchBrowser()
})
after(async () => {
  await browser?.close()
})

async function openBin(page, server) {
  await page.goto(server.entryUrl)
  await page.getByRole('heading', { name: 'Duzarer' }).waitFor()
  await page.keyboard.press('Control+Shift+Backspace')
  const bin = page.getByTestId('recycle-bin')
  await bin.getByTestId('recycle-bin-row').first().or(bin.getByText('The Recycle Bin is empty.')).waitFor()
  return bin
}

const rowTitles = (bin) => bin.getByTestId('recycle-bin-row').locator('.font-medium').allTextContents()

test('restoring three items stops at the failing second one and keeps the rest listed', async () => {
  // "b" is still in the notes folder, so it cannot come back.
  const notes = { 'b.md': '---\nid: b\ntitle: Also B\n---\nHere already\n' }
  await withServer({ notes }, async (server) => {
    trashNote(server, { id: 'a', title: 'Alpha', body: 'First' })
    trashNote(server, { id: 'b', title: 'Bravo' })
    trashNote(server, { id: 'c', title: 'Charlie' })
    await withPage(browser, 'bin-restore', async (page, errors) => {
      const bin = await openBin(page, server)
      await bin.getByRole('button', { name: 'Name' }).click()
      assert.deepEqual(await rowTitles(bin), ['Alpha', 'Bravo', 'Charlie'])
      await bin.getByText('Alpha').click()
      await bin.getByText('Charlie').click({ modifiers: ['Shift'] })
      await bin.getByRole('button', { name: 'Restore (3)' }).click()

      await bin.getByRole('alert').getByText('A page with this id already exists, so this one can\'t be restored.').waitFor()
      assert.deepEqual(await rowTitles(bin), ['Bravo', 'Charlie'])
      assert.match(await bin.getByTestId('recycle-bin-summary').textContent(), /^2 items · .* · 2 selected$/)
      assert.ok(existsSync(path.join(server.dataDir, 'notes', 'a.md')))
      const listed = (await server.call('list_notes')).body.map((n) => n.title)
      assert.ok(listed.includes('Alpha'), 'the restored page is indexed again')
      assert.deepEqual(realErrors(errors), [])
    })
  })
})

test('deleting a notebook with its pages and an image forever, then emptying the bin', async () => {
  await withServer({}, async (server) => {
    const now = Date.now()
    trashNote(server, { id: 'nb', title: 'Trip', kind: 'folder', subject: 'Travel', deletedAt: now - 3 * DAY })
    for (const n of [1, 2, 3, 4]) trashNote(server, { id: `p${n}`, title: `Day ${n}`, group: 'nb', deletedAt: now - 3 * DAY })
    trashImage(server, { id: 'asset-11111111-2222-4333-8444-555555555555', name: 'photo.png', deletedAt: now - DAY })
    trashNote(server, { id: 'keep', title: 'Shopping list', body: 'Milk\n\n\n\n[Bread](https://example.com)', deletedAt: now })
    trashNote(server, { id: 'other', title: 'Draft', deletedAt: now - 2 * DAY })

    await withPage(browser, 'bin-delete', async (page, errors) => {
      const bin = await openBin(page, server)
      assert.deepEqual(await rowTitles(bin), ['Shopping list', 'photo.png', 'Draft', 'Trip'])
      await bin.getByText('Travel · 4 pages').waitFor()

      // A page previews as plain text.
      await bin.getByTestId('recycle-bin-row').filter({ hasText: 'Shopping list' }).getByRole('button', { name: 'Preview' }).click()
      const previewText = bin.getByTestId('recycle-bin-preview').locator('p')
      await waitFor(async () => (await previewText.textContent()) === 'Milk\n\nBread', 5000, 'the preview text')

      await bin.getByText('Trip').click()
      await bin.getByText('photo.png').click({ modifiers: ['Control'] })
      await bin.getByRole('button', { name: 'Delete forever (2)' }).click()
      const dialog = page.getByTestId('dialog')
      await dialog.waitFor()
      assert.equal(await dialog.getAttribute('aria-label'), 'Delete 2 items forever?')
      assert.equal(
        await dialog.locator('p').textContent(),
        '4 pages inside the notebooks will be deleted too. Pages that still use a deleted image or media file will show it as missing. This cannot be undone.',
      )
      // Escape cancels the confirmation only, not the bin.
      await page.keyboard.press('Escape')
      await dialog.waitFor({ state: 'detached' })
      assert.ok(await bin.isVisible())
      await bin.getByRole('button', { name: 'Delete forever (2)' }).click()
      await page.getByTestId('dialog-confirm').click()
      await waitFor(async () => (await rowTitles(bin)).length === 2, 5000, 'the deleted rows to leave')
      assert.deepEqual(await rowTitles(bin), ['Shopping list', 'Draft'])
      assert.equal((await server.call('list_trash')).body.length, 2)
      assert.ok(!existsSync(path.join(server.dataDir, 'trash', 'p3.md')), 'the pages went with their notebook')

      await bin.getByRole('button', { name: 'Empty Recycle Bin' }).click()
      assert.equal(await page.getByTestId('dialog').getAttribute('aria-label'), 'Empty the Recycle Bin?')
      await page.getByTestId('dialog').getByText('2 items will be deleted forever. This cannot be undone.').waitFor()
      await page.getByTestId('dialog-confirm').click()
      await bin.getByText('The Recycle Bin is empty.').waitFor()
      assert.deepEqual((await server.call('list_trash')).body, [])
      assert.equal(await bin.getByRole('button', { name: 'Empty Recycle Bin' }).isDisabled(), true)

      await page.keyboard.press('Escape')
      await bin.waitFor({ state: 'detached' })
      assert.deepEqual(realErrors(errors), [])
    })
  })
})

test('days left round up, and a passed expiry shows today; screenshots light and dark', async () => {
  await withServer({ settings: { 'vederuzo:themeMode': 'light' } }, async (server) => {
    const now = Date.now()
    const retention = 30 * DAY
    trashNote(server, { id: 'soon', title: 'Almost gone', subject: 'Work', deletedAt: now - retention + 0.2 * DAY })
    trashNote(server, { id: 'late', title: 'Overdue', deletedAt: now - retention - DAY })
    trashNote(server, { id: 'nb', title: 'Recipes', kind: 'folder', deletedAt: now - 5 * DAY })
    trashNote(server, { id: 'r1', title: 'Soup', group: 'nb', deletedAt: now - 5 * DAY })
    trashImage(server, { id: 'asset-aaaaaaaa-2222-4333-8444-555555555555', name: 'diagram.png', deletedAt: now - 2 * DAY })
    trashNote(server, { id: 'blank', title: '""', deletedAt: now - 7 * DAY })

    await withPage(browser, 'bin-expiry', async (page, errors) => {
      const bin = await openBin(page, server)
      const expiry = async (title) =>
        bin.getByTestId('recycle-bin-row').filter({ hasText: title }).getByTestId('recycle-bin-expiry').textContent()
      assert.equal(await expiry('Almost gone'), '1 day')
      assert.equal(await expiry('Overdue'), 'today')
      assert.equal(await expiry('Recipes'), '25 days')
      await bin.getByText('Untitled').waitFor()

      // Sorting by expiry, soonest first after a second click.
      const expiresHeader = bin.getByRole('button', { name: /^Expires in/ })
      await expiresHeader.click()
      assert.equal(await expiresHeader.getAttribute('aria-sort'), 'descending')
      assert.equal(await expiresHeader.textContent(), 'Expires in▼')
      await expiresHeader.click()
      assert.equal(await expiresHeader.getAttribute('aria-sort'), 'ascending')
      assert.deepEqual((await rowTitles(bin)).slice(0, 2), ['Overdue', 'Almost gone'])

      await bin.getByText('Recipes').click()
      await bin.getByText('diagram.png').click({ modifiers: ['Control'] })
      await bin.getByTestId('recycle-bin-row').filter({ hasText: 'diagram.png' }).getByRole('button', { name: 'Preview' }).click()
      await bin.getByTestId('recycle-bin-preview').locator('img').waitFor()
      await page.waitForFunction(() => [...document.images].every((img) => img.complete && img.naturalWidth > 0))
      mkdirSync(artifactsDir, { recursive: true })
      await page.screenshot({ path: path.join(artifactsDir, 'recycle-bin-light.png') })
      await page.evaluate(() => document.documentElement.classList.add('dark'))
      await page.screenshot({ path: path.join(artifactsDir, 'recycle-bin-dark.png') })

      // Escape closes the preview first, then the dialog.
      await page.keyboard.press('Escape')
      await bin.getByTestId('recycle-bin-preview').waitFor({ state: 'detached' })
      assert.ok(await bin.isVisible())
      await page.keyboard.press('Escape')
      await bin.waitFor({ state: 'detached' })
      assert.deepEqual(realErrors(errors), [])
    })
  })
})
