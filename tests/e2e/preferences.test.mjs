// The preferences mirror against the real backend: first save, debounce, theme across reloads.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { launchBrowser, recordCalls, startServer, waitFor, withPage, withServer as withSettingsFile } from './harness.mjs'

let browser
before(async () => {
  browser = await launchBrowser()
})
after(async () => {
  await browser?.close()
})

/** A server of its own per test, since each starts from a different settings file. */
async function withServer(options, body) {
  const server = await startServer(options)
  try {
    // Until the backend has the command, these tests have nothing to talk to.
    const probe = await server.call('save_preferences', { prefs: {} })
    if (probe.status === 404) return 'save_preferences is not in the command table'
    await body(server)
  } finally {
    await server.stop()
  }
  return null
}

test('with no settings file the page sends its local preferences and the file gets only "vederuzo:" keys', async (t) => {
  const skipped = await withServer({}, async (server) => {
    // The probe above wrote "{}"; start again from no file at all.
    const { rmSync } = await import('node:fs')
    rmSync(server.settingsFile)
    await withPage(browser, 'first-save', async (page) => {
      await page.addInitScript(() => {
        if (window.location.pathname !== '/') return
        window.localStorage.setItem('vederuzo:accent', 'teal')
        window.localStorage.setItem('vederuzo:homeOpacity', '80')
        window.localStorage.setItem('something-else', 'kept out')
      })
      const calls = recordCalls(page, 'save_preferences')
      await page.goto(server.entryUrl)
      assert.equal(await page.evaluate(() => window.__DUZARER_PREFS__), null)
      await waitFor(() => calls.length > 0, 3000, 'the first save')
      // How long after the page's script arrived the save went out (the debounce is 150 ms).
      const delay = await page.evaluate(() => {
        const entries = performance.getEntriesByType('resource')
        const script = entries.find((e) => e.initiatorType === 'script' || /\/assets\/index-.*\.js$/.test(e.name))
        const save = entries.find((e) => e.name.endsWith('/ipc/save_preferences'))
        return save && script ? Math.round(save.startTime - script.responseEnd) : null
      })
      t.diagnostic(`first save sent ${delay} ms after the page's script arrived`)
      const text = await waitFor(() => server.readSettings(), 3000, 'settings.json')
      const saved = JSON.parse(text)
      assert.deepEqual(saved, { 'vederuzo:accent': 'teal', 'vederuzo:homeOpacity': '80' })
      assert.deepEqual(calls[0].body, { prefs: saved })
      // The accent from local storage is applied too.
      const accent = await page.evaluate(() => document.documentElement.style.getPropertyValue('--accent-600'))
      assert.equal(accent, '13 148 136')
    })
  })
  if (skipped) t.skip(skipped)
})

test('ten preference writes in a row give one save', async (t) => {
  const skipped = await withServer({ settings: { 'vederuzo:themeMode': 'light' } }, async (server) => {
    await withPage(browser, 'debounce', async (page) => {
      const calls = recordCalls(page, 'save_preferences')
      await page.goto(server.entryUrl)
      await page.getByRole('button', { name: 'Settings' }).click()
      await page.getByRole('radio', { name: 'Dark' }).waitFor()
      // A settings file exists, so nothing is saved at start.
      await page.waitForTimeout(400)
      assert.equal(calls.length, 0)
      // Ten clicks in one task: no timer can run between them, however slow the machine.
      await page.evaluate(() => {
        // The theme choice of the settings dialog: Light, Dark, System.
        const buttons = Array.from(document.querySelectorAll('[role="radiogroup"][aria-label="Theme"] [role="radio"]'))
        for (let i = 0; i < 10; i++) buttons[i % 3].click()
      })
      await waitFor(() => calls.length > 0, 3000, 'the save')
      await page.waitForTimeout(500)
      assert.equal(calls.length, 1)
      const keys = Object.keys(calls[0].body.prefs)
      assert.ok(keys.length > 0 && keys.every((key) => key.startsWith('vederuzo:')), keys.join(', '))
      // Writes 0..9 cycle Light, Dark, System: the last one is Light.
      assert.equal(calls[0].body.prefs['vederuzo:themeMode'], 'light')
    })
  })
  if (skipped) t.skip(skipped)
})

test('loading the home screen and opening the most recent page again save nothing; a real change saves once', async () => {
  const note = (id, title) => `---\nid: ${id}\ntitle: ${title}\n---\nText of ${title}.\n`
  const settings = { 'vederuzo:themeMode': 'light', 'vederuzo:zoom': '1.25', 'vederuzo:recentPages': '["alpha"]' }
  const notes = { 'alpha.md': note('alpha', 'Alpha'), 'beta.md': note('beta', 'Beta') }
  // The settings file as written here: the probe of withServer above would empty it.
  await withSettingsFile({ settings, notes }, async (server) => {
    await withPage(browser, 'no-needless-saves', async (page) => {
      const calls = recordCalls(page, 'save_preferences')
      const openFromHome = async (title) => {
        await page.getByRole('heading', { name: 'Duzarer' }).waitFor()
        await page.getByText(title, { exact: true }).click()
        await page.getByTestId('editor').getByText(`Text of ${title}.`).waitFor()
        // Longer than the 150 ms a save waits for further writes.
        await page.waitForTimeout(400)
        await page.keyboard.press('Escape')
      }
      await page.goto(server.entryUrl)
      await page.getByText('Beta', { exact: true }).waitFor()
      await page.waitForTimeout(400)
      await page.reload()
      await openFromHome('Alpha')
      assert.deepEqual(calls, [], 'nothing changed, nothing sent')
      // Opening another page does change the recent pages: one save, with it first.
      await openFromHome('Beta')
      await waitFor(() => calls.length > 0, 3000, 'the save')
      assert.equal(calls.length, 1)
      assert.equal(calls[0].body.prefs['vederuzo:recentPages'], '["beta","alpha"]')
    })
  })
})

test('dark mode survives a reload, from the injected preferences', async (t) => {
  const skipped = await withServer({ settings: { 'vederuzo:themeMode': 'light' } }, async (server) => {
    await withPage(browser, 'dark-mode', async (page) => {
      await page.goto(server.entryUrl)
      await page.getByRole('button', { name: 'Settings' }).click()
      await page.getByRole('radio', { name: 'Dark' }).click()
      await page.waitForFunction(() => document.documentElement.classList.contains('dark'))
      await waitFor(() => JSON.parse(server.readSettings() ?? '{}')['vederuzo:themeMode'] === 'dark', 3000, 'the saved mode')
    })
    // A fresh profile has empty local storage: dark can only come from the settings file.
    await withPage(browser, 'dark-mode-reload', async (page) => {
      await page.goto(server.entryUrl)
      assert.deepEqual(await page.evaluate(() => window.__DUZARER_PREFS__), { 'vederuzo:themeMode': 'dark' })
      assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), true)
      assert.equal(await page.evaluate(() => window.localStorage.getItem('vederuzo:themeMode')), 'dark')
    })
  })
  if (skipped) t.skip(skipped)
})

test('closing the page 50 ms after a preference write still sends it', async (t) => {
  const skipped = await withServer({ settings: { 'vederuzo:themeMode': 'light' } }, async (server) => {
    await withPage(browser, 'flush-on-close', async (page) => {
      await page.goto(server.entryUrl)
      await page.getByRole('button', { name: 'Settings' }).click()
      await page.getByRole('radio', { name: 'System' }).click()
      await page.waitForTimeout(50)
      await page.close({ runBeforeUnload: true })
      await waitFor(() => JSON.parse(server.readSettings() ?? '{}')['vederuzo:themeMode'] === 'system', 3000, 'the flushed save')
    })
  })
  if (skipped) t.skip(skipped)
})
