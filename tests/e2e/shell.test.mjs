// The page's shell in Chromium: loading under the server's rules, transport, keys, zoom, dialogs.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import path from 'node:path'
import { artifactsDir, launchBrowser, realErrors, startServer, withPage } from './harness.mjs'

let browser
let server

before(async () => {
  browser = await launchBrowser()
  server = await startServer({
    notes: {
      'n1.md': '---\nid: n1\ntitle: Lecture notes\nupdatedAt: 2025-03-01T09:30:05Z\n---\nBody\n',
      'n2.md': '---\nid: n2\ntitle: "   "\n---\n',
    },
  })
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

test('the page loads under the content security policy and lists the notes', async () => {
  await withPage(browser, 'page-loads', async (page, errors) => {
    const response = await page.goto(server.entryUrl)
    assert.equal(response.status(), 200)
    assert.match(response.headers()['content-security-policy'], /script-src 'self' 'wasm-unsafe-eval' 'nonce-/)
    assert.equal(await page.title(), 'Duzarer')
    await page.getByRole('heading', { name: 'Duzarer' }).waitFor()
    const list = page.getByTestId('note-list')
    await list.getByText('Lecture notes').waitFor()
    await list.getByText('Untitled').waitFor()
    assert.deepEqual(realErrors(errors), [])
  })
})

test('a command without the token, or with the cookie alone, is refused', async () => {
  const bare = await fetch(`${server.url}ipc/list_notes`, { method: 'POST', body: '{}' })
  assert.equal(bare.status, 401)
  const wrong = await fetch(`${server.url}ipc/list_notes`, {
    method: 'POST',
    headers: { 'X-Duzarer-Token': '0'.repeat(64) },
    body: '{}',
  })
  assert.equal(wrong.status, 401)
  await withPage(browser, 'token-refused', async (page) => {
    await page.goto(server.entryUrl)
    // The page holds the cookie now; a command sent with it but without the header is still refused.
    const status = await page.evaluate(async () => (await fetch('/ipc/list_notes', { method: 'POST', body: '{}' })).status)
    assert.equal(status, 401)
    const withHeader = await page.evaluate(
      async () =>
        (await fetch('/ipc/list_notes', { method: 'POST', headers: { 'X-Duzarer-Token': window.__DUZARER_TOKEN__ }, body: '{}' }))
          .status,
    )
    assert.equal(withHeader, 200)
  })
})

test('Ctrl+= zooms in a step and shows the indicator; Ctrl+0 goes back to 100%', async () => {
  await withPage(browser, 'zoom-keys', async (page) => {
    await page.goto(server.entryUrl)
    await page.getByRole('heading', { name: 'Duzarer' }).waitFor()
    await page.keyboard.press('Control+Equal')
    const indicator = page.getByTestId('zoom-indicator')
    await indicator.waitFor()
    assert.equal(await indicator.textContent(), '110%')
    const zoom = () => page.evaluate(() => document.documentElement.style.getPropertyValue('--page-zoom'))
    assert.equal(await zoom(), '1.1')
    await page.keyboard.press('Control+Equal')
    await page.getByText('125%').waitFor()
    await page.keyboard.press('Control+0')
    await page.getByText('100%').waitFor()
    assert.equal(await zoom(), '1')
    // The indicator fades out after 900 ms.
    await indicator.waitFor({ state: 'detached', timeout: 3000 })
  })
})

test('Ctrl+/ opens the keyboard-shortcuts dialog; Escape and Ctrl+/ close it', async () => {
  await withPage(browser, 'shortcuts-dialog', async (page) => {
    await page.goto(server.entryUrl)
    await page.getByRole('heading', { name: 'Duzarer' }).waitFor()
    await page.keyboard.press('Control+Slash')
    const dialog = page.getByRole('dialog', { name: 'Keyboard shortcuts' })
    await dialog.waitFor()
    for (const group of ['Global', 'Editor', 'Formatting', 'Find & Replace', 'Diagram'])
      await dialog.getByRole('heading', { name: group, exact: true }).waitFor()
    await dialog.getByText('Ctrl+/ or Esc to close').waitFor()
    await page.keyboard.press('Escape')
    await dialog.waitFor({ state: 'detached' })
    await page.keyboard.press('Control+Slash')
    await dialog.waitFor()
    await page.keyboard.press('Control+Slash')
    await dialog.waitFor({ state: 'detached' })
  })
})

test('screenshots of the home screen in light and dark mode', async () => {
  await withPage(browser, 'screenshots', async (page) => {
    await page.goto(server.entryUrl)
    const settings = page.getByRole('dialog', { name: 'Settings' })
    await page.getByRole('button', { name: 'Settings' }).click()
    await settings.getByRole('radio', { name: 'Light' }).click()
    await page.keyboard.press('Escape')
    await settings.waitFor({ state: 'detached' })
    await page.getByRole('heading', { name: 'Duzarer' }).waitFor()
    await page.screenshot({ path: path.join(artifactsDir, 'home-light.png') })
    await page.getByRole('button', { name: 'Settings' }).click()
    await settings.getByRole('radio', { name: 'Dark' }).click()
    await page.waitForFunction(() => document.documentElement.classList.contains('dark'))
    await page.keyboard.press('Escape')
    await settings.waitFor({ state: 'detached' })
    await page.keyboard.press('Control+Slash')
    await page.getByRole('dialog', { name: 'Keyboard shortcuts' }).waitFor()
    await page.screenshot({ path: path.join(artifactsDir, 'shortcuts-dark.png') })
    await page.keyboard.press('Escape')
    await page.screenshot({ path: path.join(artifactsDir, 'home-dark.png') })
  })
})
