// The Storage and Updates sections of the settings dialog against the real backend: the
// report's chart and list, the way into the Recycle Bin (restore stopping at a failure,
// delete forever, empty) with the report read again afterwards, the update status kept
// across closing the dialog, and screenshots of both sections light and dark.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import path from 'node:path'
import { existsSync, mkdirSync, writeFileSync } from 'node:fs'
import { artifactsDir, launchBrowser, realErrors, waitFor, withPage, withServer } from './harness.mjs'
import { openSettings, showSection } from './settingsDialog.mjs'
import { DAY, PNG, trashImage, trashNote } from './trashFiles.mjs'

let browser
before(async () => {
  browser = await launchBrowser()
  mkdirSync(artifactsDir, { recursive: true })
})
after(async () => {
  await browser?.close()
})

const LIGHT = { 'vederuzo:themeMode': 'light' }

async function openStorage(page) {
  const dialog = await openSettings(page)
  await showSection(dialog, 'Storage')
  const storage = dialog.getByTestId('settings-storage')
  await storage.getByTestId('storage-total').waitFor()
  return storage
}

const binLine = (storage) => storage.getByTestId('storage-bin-line')
const rowTitles = (bin) => bin.getByTestId('recycle-bin-row').locator('.font-medium').allTextContents()

function note(id, title, extra = '', body = 'Some words.') {
  return `---\nid: ${id}\ntitle: ${title}\n${extra}---\n${body}\n`
}

test('the Storage section shows the report as a ring chart and a list; hovering lifts a segment', async () => {
  const notes = {
    'p1.md': note('p1', 'Loose one'),
    'p2.md': note('p2', 'Loose two'),
    'nb.md': note('nb', 'Trip', 'kind: folder\n', ''),
    'nb1.md': note('nb1', 'Day one', 'folder: nb\n'),
  }
  await withServer({ settings: LIGHT, notes }, async (server) => {
    const assets = path.join(server.dataDir, 'notes', 'assets')
    mkdirSync(assets, { recursive: true })
    writeFileSync(path.join(assets, 'photo.png'), Buffer.alloc(5 * 1024, 1))
    writeFileSync(path.join(assets, 'wave.gif'), Buffer.alloc(3000, 1))
    // A large file of no known kind counts as Other and makes the pages a sliver.
    writeFileSync(path.join(assets, 'archive.bin'), Buffer.alloc(3 * 1024 * 1024, 1))
    trashNote(server, { id: 'gone', title: 'Old draft', body: 'x'.repeat(100) })

    await withPage(browser, 'storage-report', async (page, errors) => {
      await page.goto(server.entryUrl)
      const storage = await openStorage(page)
      const report = (await server.call('get_storage_usage')).body
      const byId = Object.fromEntries(report.categories.map((c) => [c.id, c]))
      assert.equal(byId.images.count, 1)

      const row = (id) => storage.locator(`[data-category="${id}"]`)
      const cases = [
        ['pages', 'Pages', '2 pages', '<1%'],
        ['notebooks', 'Notebooks', '1 notebook', '<1%'],
        ['images', 'Images', '1 image', '<1%'],
        ['media', 'Media', '1 file', '<1%'],
        ['trash', 'Recycle Bin', '1 item', '<1%'],
      ]
      for (const [id, label, count, share] of cases) {
        const text = await row(id).innerText()
        assert.ok(text.includes(label) && text.includes(count), `${id}: ${text}`)
        assert.equal(await row(id).getByTestId('storage-share').textContent(), share, id)
      }
      assert.equal(await row('images').locator('[title]').getAttribute('title'), 'Pasted, uploaded and imported pictures')
      assert.match(await row('other').getByTestId('storage-share').textContent(), /^(99|100)%$/)
      assert.match(await row('images').innerText(), /5\.0 KB/)

      assert.match(await binLine(storage).textContent(), /^1 deleted item · \d/)
      assert.equal(await storage.getByTestId('storage-path').getAttribute('title'), server.dataDir)
      const chart = storage.getByRole('img', { name: /^Storage by category\. Total / })
      const name = await chart.getAttribute('aria-label')
      assert.match(name, /Pages [\d.]+ (B|KB), Notebooks .*, Images 5\.0 KB, Media .*, Recycle Bin .*, Other [\d.]+ MB\.$/)
      assert.equal(await storage.locator('[data-segment]').count(), 6)
      await storage.getByText(/^Pages are the ones outside a notebook;/).waitFor()

      // Hovering a category lifts its segment and names it in the centre.
      const chartBox = storage.getByTestId('storage-chart')
      await row('images').hover()
      await chartBox.getByText('Images', { exact: true }).waitFor()
      await chartBox.getByText('<1% of total').waitFor()
      const segment = storage.locator('[data-segment="images"]')
      assert.match(await segment.getAttribute('style'), /translate\(/)
      const motion = () =>
        segment.evaluate((el) => {
          const style = getComputedStyle(el)
          return `${style.transitionProperty} ${style.transitionDuration} ${style.transitionTimingFunction}`
        })
      assert.equal(await motion(), 'transform, filter 0.7s cubic-bezier(0.45, 0, 0.25, 1)')
      await page.emulateMedia({ reducedMotion: 'reduce' })
      assert.match(await motion(), /^none /)
      await page.emulateMedia({ reducedMotion: 'no-preference' })
      // Focus does the same for keyboard users.
      await row('pages').focus()
      await chartBox.getByText('Pages', { exact: true }).waitFor()

      await page.mouse.move(5, 5)
      await row('pages').evaluate((el) => el.blur())
      await chartBox.getByText('Total', { exact: true }).waitFor()
      await page.waitForTimeout(800) // let the segment settle back before the picture
      await page.screenshot({ path: path.join(artifactsDir, 'settings-storage-light.png') })
      await page.evaluate(() => document.documentElement.classList.add('dark'))
      await row('notebooks').hover()
      await page.waitForTimeout(800) // the lift runs 700 ms
      await page.screenshot({ path: path.join(artifactsDir, 'settings-storage-dark.png') })
      assert.deepEqual(realErrors(errors), [])
    })
  })
})

test('with nothing stored there is no segment of pages, and an empty bin says so in its row', async () => {
  await withServer({ settings: LIGHT }, async (server) => {
    await withPage(browser, 'storage-empty', async (page) => {
      await page.goto(server.entryUrl)
      const storage = await openStorage(page)
      // Only the settings file and the index count, so no segment for pages and the like.
      assert.equal(await storage.locator('[data-segment="pages"]').count(), 0)
      assert.equal(await binLine(storage).textContent(), 'Nothing deleted')
      await storage.getByTestId('storage-bin-row').click()
      await waitFor(async () => (await binLine(storage).textContent()) === 'The Recycle Bin is empty.', 5000, 'the empty-bin line')
    })
  })
})

test('through Storage, restoring three items stops at the failing second; the report is read again', async () => {
  // "b" is still in the notes folder, so the page of that id in the bin cannot come back.
  const notes = { 'b.md': note('b', 'Also B', '', 'Here already') }
  await withServer({ settings: LIGHT, notes }, async (server) => {
    trashNote(server, { id: 'a', title: 'Alpha', body: 'First' })
    trashNote(server, { id: 'b', title: 'Bravo' })
    trashNote(server, { id: 'c', title: 'Charlie' })
    await withPage(browser, 'storage-restore', async (page, errors) => {
      await page.goto(server.entryUrl)
      const storage = await openStorage(page)
      assert.match(await binLine(storage).textContent(), /^3 deleted items · /)
      await storage.getByTestId('storage-bin-row').click()
      const bin = page.getByTestId('recycle-bin')
      await bin.getByTestId('recycle-bin-row').first().waitFor()

      await bin.getByRole('button', { name: 'Name' }).click()
      assert.deepEqual(await rowTitles(bin), ['Alpha', 'Bravo', 'Charlie'])
      await bin.getByText('Alpha').click()
      await bin.getByText('Charlie').click({ modifiers: ['Shift'] })
      await bin.getByRole('button', { name: 'Restore (3)' }).click()
      await bin.getByRole('alert').getByText("A page with this id already exists, so this one can't be restored.").waitFor()
      assert.deepEqual(await rowTitles(bin), ['Bravo', 'Charlie'])
      assert.match(await bin.getByTestId('recycle-bin-summary').textContent(), /^2 items · .* · 2 selected$/)
      assert.ok(existsSync(path.join(server.dataDir, 'notes', 'a.md')))

      // Escape closes the bin only; the Storage section has read the report again.
      await page.keyboard.press('Escape')
      await bin.waitFor({ state: 'detached' })
      await waitFor(async () => /^2 deleted items · /.test(await binLine(storage).textContent()), 5000, 'the report to be read again')
      await page.keyboard.press('Escape')
      await page.getByRole('dialog', { name: 'Settings' }).waitFor({ state: 'detached' })
      // The home screen refreshed: the restored page is listed.
      await page.getByText('Alpha', { exact: true }).first().waitFor()
      assert.deepEqual(realErrors(errors), [])
    })
  })
})

test('through Storage, deleting a notebook and an image forever asks first, then emptying the bin', async () => {
  await withServer({ settings: LIGHT }, async (server) => {
    const now = Date.now()
    trashNote(server, { id: 'nb', title: 'Trip', kind: 'folder', subject: 'Travel', deletedAt: now - 3 * DAY })
    for (const n of [1, 2, 3, 4]) trashNote(server, { id: `p${n}`, title: `Day ${n}`, group: 'nb', deletedAt: now - 3 * DAY })
    trashImage(server, { id: 'asset-11111111-2222-4333-8444-555555555555', name: 'photo.png', deletedAt: now - DAY })
    trashNote(server, { id: 'keep', title: 'Shopping list', body: 'Milk', deletedAt: now })
    await withPage(browser, 'storage-delete', async (page, errors) => {
      await page.goto(server.entryUrl)
      const storage = await openStorage(page)
      await storage.getByTestId('storage-bin-row').click()
      const bin = page.getByTestId('recycle-bin')
      await bin.getByText('Travel · 4 pages').waitFor()
      await page.waitForFunction(() => [...document.images].every((img) => img.complete && img.naturalWidth > 0))
      await page.screenshot({ path: path.join(artifactsDir, 'settings-bin-light.png') })
      await page.evaluate(() => document.documentElement.classList.add('dark'))
      await page.screenshot({ path: path.join(artifactsDir, 'settings-bin-dark.png') })
      await page.evaluate(() => document.documentElement.classList.remove('dark'))

      await bin.getByText('Trip').click()
      await bin.getByText('photo.png').click({ modifiers: ['Control'] })
      await bin.getByRole('button', { name: 'Delete forever (2)' }).click()
      const confirm = page.getByTestId('dialog')
      await confirm.waitFor()
      assert.equal(await confirm.getAttribute('aria-label'), 'Delete 2 items forever?')
      assert.equal(
        await confirm.locator('p').textContent(),
        '4 pages inside the notebooks will be deleted too. Pages that still use a deleted image or media file will show it as missing. This cannot be undone.',
      )
      assert.equal(await page.getByTestId('dialog-confirm').textContent(), 'Delete forever')
      await page.getByTestId('dialog-confirm').click()
      await waitFor(async () => (await rowTitles(bin)).length === 1, 5000, 'the deleted rows to leave')
      assert.ok(!existsSync(path.join(server.dataDir, 'trash', 'p4.md')), 'the pages went with their notebook')

      await bin.getByRole('button', { name: 'Empty Recycle Bin' }).click()
      assert.equal(await confirm.getAttribute('aria-label'), 'Empty the Recycle Bin?')
      await confirm.getByText('1 item will be deleted forever. This cannot be undone.').waitFor()
      await page.getByTestId('dialog-confirm').click()
      await bin.getByText('The Recycle Bin is empty.').waitFor()
      assert.deepEqual((await server.call('list_trash')).body, [])

      await bin.getByRole('button', { name: 'Close Recycle Bin' }).click()
      await waitFor(async () => (await binLine(storage).textContent()) === 'Nothing deleted', 5000, 'the emptied bin in the report')
      assert.deepEqual(realErrors(errors), [])
    })
  })
})

test('the update status stays when the dialog closes during a check; screenshots of Updates', async () => {
  await withServer({ settings: LIGHT }, async (server) => {
    await withPage(browser, 'settings-updates', async (page, errors) => {
      await page.goto(server.entryUrl)
      let dialog = await openSettings(page)
      await showSection(dialog, 'Updates')
      let updates = dialog.getByTestId('settings-updates')
      await updates.getByText("The version of Duzarer you're running.").waitFor()
      assert.equal(await updates.getByTestId('current-version').textContent(), '1.1.0')
      const idle = 'Checks kel-vara.com and downloads the newest version in the background.'
      assert.equal(await updates.getByTestId('update-status').textContent(), idle)
      await page.screenshot({ path: path.join(artifactsDir, 'settings-updates-light.png') })

      await updates.getByRole('button', { name: 'Get latest version' }).click()
      await page.keyboard.press('Escape')
      await dialog.waitFor({ state: 'detached' })

      dialog = await openSettings(page)
      await showSection(dialog, 'Updates')
      updates = dialog.getByTestId('settings-updates')
      // Still checking, or already answered; never back to the start.
      assert.notEqual(await updates.getByTestId('update-status').textContent(), idle)
      // This machine has no way to the vendor's server, so the check ends in an error or an answer.
      const done = updates.getByRole('button', { name: /^(Try again|Get latest version|Open download page)$/ })
      await done.waitFor({ timeout: 30000 })
      assert.ok(await done.isEnabled())
      await page.evaluate(() => document.documentElement.classList.add('dark'))
      await page.screenshot({ path: path.join(artifactsDir, 'settings-updates-dark.png') })
      assert.deepEqual(realErrors(errors), [])
    })
  })
})

test('the gallery offers stored still images only, says when there are none, and refreshes', async () => {
  await withServer({ settings: LIGHT }, async (server) => {
    await withPage(browser, 'gallery', async (page, errors) => {
      await page.goto(server.entryUrl)
      const dialog = await openSettings(page)
      const fromGallery = dialog.getByTestId('background-row-home').getByRole('button', { name: 'From gallery…' })
      await fromGallery.click()
      const gallery = page.getByRole('dialog', { name: 'Choose an uploaded image' })
      await gallery
        .getByText("No uploaded images yet — paste or insert an image into any page and it'll show up here.")
        .waitFor()

      for (const ext of ['png', 'gif', 'mp4']) assert.equal((await server.call('save_asset', { data: [...PNG], ext, name: `pic-${ext}` })).status, 200)
      await server.call('save_asset', { data: [...PNG], ext: 'png', name: 'scan', subdir: 'doc-images' })
      await gallery.getByRole('button', { name: 'Refresh' }).click()
      const thumbnails = gallery.getByTestId('gallery-grid').getByRole('button')
      await thumbnails.first().waitFor()
      // Pictures in sub-folders are not part of the listing; GIFs and videos are media.
      assert.deepEqual(await thumbnails.evaluateAll((buttons) => buttons.map((b) => b.title)), ['pic-png.png'])
      await page.waitForFunction(() => [...document.images].every((img) => img.complete && img.naturalWidth > 0))
      await page.screenshot({ path: path.join(artifactsDir, 'gallery-light.png') })

      // A click outside closes the gallery and leaves the settings open.
      await page.mouse.click(5, 5)
      await gallery.waitFor({ state: 'detached' })
      assert.equal(await dialog.isVisible(), true)
      assert.deepEqual(realErrors(errors), [])
    })
  })
})
