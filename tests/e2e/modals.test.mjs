// Dialogs stacked over one another, as a keyboard user meets them: Escape closes only the one
// on top, keys stay inside it, the focus goes round inside it and comes back when it closes,
// and the zoom shortcuts work over any dialog. Also: the form controls in dark mode.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { launchBrowser, pixelAt, waitFor, withPage, withServer } from './harness.mjs'
import { openSettings, showSection } from './settingsDialog.mjs'
import { DAY, trashNote } from './trashFiles.mjs'

let browser
before(async () => {
  browser = await launchBrowser()
})
after(async () => {
  await browser?.close()
})

const LIGHT = { 'vederuzo:themeMode': 'light' }

/** The aria-label of the dialog holding the focus ("" when the focus is outside every dialog). */
const focusedDialog = (page) =>
  page.evaluate(() => document.activeElement?.closest('[role="dialog"]')?.getAttribute('aria-label') ?? '')

const searchText = (page) => page.getByRole('searchbox', { name: 'Search' }).inputValue()

test('the gallery over the settings closes alone on Escape; the focus stays inside it and comes back', async () => {
  await withServer({ settings: LIGHT }, async (server) => {
    await withPage(browser, 'modal-gallery-escape', async (page) => {
      await page.goto(server.entryUrl)
      const settings = await openSettings(page)
      const fromGallery = settings.getByTestId('background-row-home').getByRole('button', { name: 'From gallery…' })
      await fromGallery.focus()
      await page.keyboard.press('Enter')
      const gallery = page.getByRole('dialog', { name: 'Choose an uploaded image' })
      await gallery.getByText(/^No uploaded images yet/).waitFor()

      // Tab and Shift+Tab go round the gallery's own buttons, never into the settings behind.
      for (const key of ['Tab', 'Tab', 'Tab', 'Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab']) {
        await page.keyboard.press(key)
        assert.equal(await focusedDialog(page), 'Choose an uploaded image', `after ${key}`)
      }
      // Typed keys stay in the gallery.
      await page.keyboard.type('abc')
      assert.equal(await searchText(page), '')

      await page.keyboard.press('Escape')
      await gallery.waitFor({ state: 'detached' })
      assert.ok(await settings.isVisible(), 'the settings stay open under the gallery')
      // Back on the button that opened the gallery.
      await waitFor(() => fromGallery.evaluate((button) => button === document.activeElement), 2000, 'the focus to come back')

      await page.keyboard.press('Escape')
      await settings.waitFor({ state: 'detached' })
      assert.equal(await searchText(page), '')
    })
  })
})

test('a confirmation over the Recycle Bin over the settings: each Escape closes one, top first', async () => {
  await withServer({ settings: LIGHT }, async (server) => {
    trashNote(server, { id: 'gone', title: 'Old draft', deletedAt: Date.now() - DAY })
    await withPage(browser, 'modal-confirm-escape', async (page) => {
      await page.goto(server.entryUrl)
      const settings = await openSettings(page)
      await showSection(settings, 'Storage')
      await settings.getByTestId('storage-bin-row').click()
      const bin = page.getByRole('dialog', { name: 'Recycle Bin' })
      await bin.getByText('Old draft').click()
      await bin.getByRole('button', { name: 'Delete forever' }).click()
      const confirm = page.getByRole('dialog', { name: 'Delete “Old draft” forever?' })
      await confirm.waitFor()
      assert.equal(await focusedDialog(page), 'Delete “Old draft” forever?')

      await page.keyboard.press('Escape')
      await confirm.waitFor({ state: 'detached' })
      assert.ok((await bin.isVisible()) && (await settings.isVisible()), 'the bin and the settings stay')
      // Nothing was deleted: the confirmation was cancelled.
      await bin.getByText('Old draft').waitFor()
      assert.equal(await focusedDialog(page), 'Recycle Bin')

      await page.keyboard.press('Escape')
      await bin.waitFor({ state: 'detached' })
      assert.ok(await settings.isVisible(), 'the settings stay under the bin')
      assert.equal(await focusedDialog(page), 'Settings')

      await page.keyboard.press('Escape')
      await settings.waitFor({ state: 'detached' })
      assert.equal((await server.call('list_trash')).body.length, 1)
    })
  })
})

test('the zoom keys work over a dialog; shortcuts that would change the screen behind wait', async () => {
  await withServer({ settings: LIGHT }, async (server) => {
    await withPage(browser, 'modal-zoom', async (page) => {
      await page.goto(server.entryUrl)
      const zoom = () => page.evaluate(() => document.documentElement.style.getPropertyValue('--page-zoom') || '1')
      const indicator = page.getByTestId('zoom-indicator')
      const settings = await openSettings(page)
      // With the focus on a control inside the dialog, and with it on the dialog's card.
      await settings.getByRole('radio', { name: 'Dark' }).focus()
      await page.keyboard.press('Control+Equal')
      await waitFor(async () => (await zoom()) === '1.1', 2000, 'zoom 110%')
      assert.equal(await indicator.textContent(), '110%')
      await settings.click({ position: { x: 300, y: 12 } })
      await page.keyboard.press('Control+Minus')
      await waitFor(async () => (await zoom()) === '1', 2000, 'zoom back to 100%')
      await page.keyboard.press('Control+Equal')
      await page.keyboard.press('Control+Equal')
      await waitFor(async () => (await zoom()) === '1.25', 2000, 'zoom 125%')

      // Over the gallery, a dialog opened from inside the settings.
      await settings.getByTestId('background-row-home').getByRole('button', { name: 'From gallery…' }).click()
      const gallery = page.getByRole('dialog', { name: 'Choose an uploaded image' })
      await gallery.getByText(/^No uploaded images yet/).waitFor()
      await page.keyboard.press('Control+0')
      await waitFor(async () => (await zoom()) === '1', 2000, 'zoom reset')
      assert.ok(await gallery.isVisible())
      await page.keyboard.press('Escape')
      await gallery.waitFor({ state: 'detached' })

      // Ctrl+N would start a note behind the dialog: it waits until the dialog is closed.
      await page.keyboard.press('Control+KeyN')
      await page.waitForTimeout(300)
      assert.equal(await page.getByTestId('editor').count(), 0)
      await page.keyboard.press('Escape')
      await settings.waitFor({ state: 'detached' })
      assert.equal(await zoom(), '1')
    })
  })
})

test('checkboxes take the dark tones and the accent in dark mode', async () => {
  await withServer({ settings: { 'vederuzo:themeMode': 'light', 'vederuzo:accent': 'rose' } }, async (server) => {
    trashNote(server, { id: 'one', title: 'First', deletedAt: Date.now() - DAY })
    trashNote(server, { id: 'two', title: 'Second', deletedAt: Date.now() - DAY })
    await withPage(browser, 'modal-dark-controls', async (page) => {
      await page.goto(server.entryUrl)
      const settings = await openSettings(page)
      await settings.getByRole('radio', { name: 'Dark' }).click()
      await showSection(settings, 'Storage')
      await settings.getByTestId('storage-bin-row').click()
      const bin = page.getByRole('dialog', { name: 'Recycle Bin' })
      await bin.getByText('First').click()
      const box = async (title) =>
        bin.getByTestId('recycle-bin-row').filter({ hasText: title }).getByRole('checkbox').boundingBox()
      const checked = await box('First')
      const unchecked = await box('Second')
      await page.mouse.move(0, 0)
      // The unchecked box is dark, not a white square on the dark list.
      const [r, g, b] = await pixelAt(page, Math.round(unchecked.x + unchecked.width / 2), Math.round(unchecked.y + unchecked.height / 2))
      assert.ok(r + g + b < 3 * 110, `unchecked box colour ${[r, g, b]}`)
      // The checked one is filled with the rose accent; its tick runs through the middle and lower half.
      const [cr, cg, cb] = await pixelAt(page, Math.round(checked.x + checked.width / 2 - 4), Math.round(checked.y + checked.height / 2 - 3))
      assert.ok(cr > 180 && cg < 120 && cb < 150, `checked box colour ${[cr, cg, cb]}`)
    })
  })
})
