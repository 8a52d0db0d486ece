// Routes and the global keys of the shell, as a person uses them.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { launchBrowser, startServer, withPage } from './harness.mjs'

let browser
let server
before(async () => {
  browser = await launchBrowser()
  server = await startServer()
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

test('Ctrl+N on the home screen opens an empty editor, which loads on first use; Back goes home', async () => {
  await withPage(browser, 'ctrl-n-pages', async (page) => {
    const scripts = []
    page.on('request', (request) => request.resourceType() === 'script' && scripts.push(new URL(request.url()).pathname))
    await page.goto(server.entryUrl)
    await page.getByRole('heading', { name: 'Duzarer' }).waitFor()
    assert.ok(!scripts.some((s) => s.includes('EditorScreen')), 'the editor module is not loaded at start')
    await page.keyboard.press('Control+KeyN')
    const editor = page.getByTestId('editor')
    await editor.waitFor()
    assert.equal(await editor.getAttribute('data-note-id'), '')
    assert.ok(scripts.some((s) => s.includes('EditorScreen')), 'the editor module loads when a page opens')
    await page.getByRole('button', { name: 'Back' }).click()
    await page.getByRole('heading', { name: 'Duzarer' }).waitFor()
  })
})

test('Ctrl+N in notebooks mode asks for a new notebook; Escape cancels', async () => {
  await withPage(browser, 'ctrl-n-notebooks', async (page) => {
    await page.addInitScript(() => window.localStorage.setItem('vederuzo:homeFolders', 'on'))
    await page.goto(server.entryUrl)
    // Notebooks mode titles the home screen "Kelnotebook".
    await page.getByRole('heading', { name: 'Kelnotebook' }).waitFor()
    await page.keyboard.press('Control+KeyN')
    const dialog = page.getByRole('dialog', { name: 'New notebook' })
    await dialog.waitFor()
    await dialog.getByText('Enter to continue · Esc to cancel').waitFor()
    // The field has the focus: typing goes into it, not to the screen behind.
    await page.keyboard.type('Physics')
    assert.equal(await dialog.getByRole('textbox', { name: 'Name' }).inputValue(), 'Physics')
    await page.keyboard.press('Escape')
    await dialog.waitFor({ state: 'detached' })
    assert.equal(await page.getByTestId('editor').count(), 0)
  })
})

test('Ctrl+wheel zooms: a smooth gesture near 100% lands on exactly 100%, a notch moves a step', async () => {
  await withPage(browser, 'wheel-zoom', async (page) => {
    await page.goto(server.entryUrl)
    await page.getByRole('heading', { name: 'Duzarer' }).waitFor()
    const zoom = () => page.evaluate(() => document.documentElement.style.getPropertyValue('--page-zoom') || '1')
    await page.mouse.move(500, 300)
    await page.keyboard.down('Control')
    // Small pixel deltas, as a trackpad sends them: 1 → 1.03 in one gesture.
    for (let i = 0; i < 5; i++) await page.mouse.wheel(0, -2)
    await page.getByTestId('zoom-indicator').waitFor()
    assert.equal(await zoom(), '1')
    assert.equal(await page.getByTestId('zoom-indicator').textContent(), '100%')
    await page.waitForTimeout(450)
    // A mouse-wheel notch is a step.
    await page.mouse.wheel(0, -100)
    await page.getByText('110%').waitFor()
    await page.keyboard.up('Control')
    assert.equal(await zoom(), '1.1')
    // The zoom is kept for the next start.
    assert.equal(await page.evaluate(() => window.localStorage.getItem('vederuzo:zoom')), '1.1')
  })
})
