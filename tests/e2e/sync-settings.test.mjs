// The Sync section against the real backend and a remote that is a folder on this computer:
// the password kept outside the settings, "Sync now" and its result. Screenshots light and dark
// go to tests/e2e/artifacts/sync-*.png (the result, and the section's top).
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import path from 'node:path'
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { artifactsDir, launchBrowser, realErrors, withPage, withServer } from './harness.mjs'
import { openSettings, showSection } from './settingsDialog.mjs'

/** An empty bare repository, laid out as git lays one out, to sync with. */
function bareRemote() {
  const dir = mkdtempSync(path.join(tmpdir(), 'duzarer-remote-'))
  for (const sub of ['objects/info', 'objects/pack', 'refs/heads', 'refs/tags']) mkdirSync(path.join(dir, sub), { recursive: true })
  writeFileSync(path.join(dir, 'HEAD'), 'ref: refs/heads/main\n')
  writeFileSync(path.join(dir, 'config'), '[core]\n\trepositoryformatversion = 0\n\tbare = true\n')
  return dir
}

let browser
before(async () => {
  browser = await launchBrowser()
})
after(async () => {
  await browser?.close()
})

for (const theme of ['light', 'dark']) {
  test(`sync now sends the notes to the remote and says how it went (${theme})`, async () => {
    const remote = bareRemote()
    const notes = { 'plan.md': '---\nid: plan\ntitle: House plan\n---\nWater the garden.\n' }
    try {
      await withServer({ notes, settings: { 'vederuzo:syncRemote': remote } }, async (server) => {
        await withPage(
          browser,
          `sync-${theme}`,
          async (page, errors) => {
            await page.goto(server.entryUrl)
            const dialog = await openSettings(page)
            await showSection(dialog, 'Sync')
            const section = dialog.getByTestId('settings-sync')
            assert.equal(await section.getByRole('textbox', { name: 'Remote' }).inputValue(), remote)
            await section.getByTestId('sync-last').getByText('Not synced yet.').waitFor()

            // No keyring service runs here: the section says where the password goes instead.
            await section.getByRole('textbox', { name: 'Password or token' }).or(section.getByLabel('Password or token')).fill('s3cret token')
            await section.getByRole('button', { name: 'Save', exact: true }).click()
            await section.getByTestId('sync-password-store').getByText(/^A password is saved\. No keyring service is running/).waitFor()
            const file = path.join(server.home, 'Library/Application Support/com.kel-vara.desktop/sync-credentials.json')
            assert.equal(statSync(file).mode & 0o777, 0o600)
            assert.ok(!(server.readSettings() ?? '').includes('s3cret'))

            await section.getByRole('radio', { name: '15 min' }).click()
            await section.getByRole('button', { name: 'Sync now' }).click()
            await section.getByTestId('sync-last').getByText(/Sent this device's changes\.$/).waitFor()
            assert.match(readFileSync(path.join(remote, 'refs/heads/main'), 'utf8'), /^[0-9a-f]{40}\n$/)
            mkdirSync(artifactsDir, { recursive: true })
            await page.screenshot({ path: path.join(artifactsDir, `sync-${theme}.png`) })
            // And the section from its heading down, where the remote is.
            await section.evaluate((el) => el.scrollIntoView({ block: 'start' }))
            await page.screenshot({ path: path.join(artifactsDir, `sync-${theme}-top.png`) })
            assert.match(server.readSettings(), /"vederuzo:syncEvery": "15"/)
            assert.deepEqual(realErrors(errors), [])
          },
          { context: { colorScheme: theme } },
        )
      })
    } finally {
      rmSync(remote, { recursive: true, force: true })
    }
  })
}

test('a remote that is not there gives a plain sentence in red', async () => {
  await withServer({ settings: { 'vederuzo:syncRemote': '/nowhere/notes.git' } }, async (server) => {
    await withPage(browser, 'sync-failure', async (page) => {
      await page.goto(server.entryUrl)
      const dialog = await openSettings(page)
      await showSection(dialog, 'Sync')
      const section = dialog.getByTestId('settings-sync')
      await section.getByRole('button', { name: 'Sync now' }).click()
      const line = section.getByTestId('sync-last')
      await line.getByText(/Couldn't fetch from the remote/).waitFor()
      assert.match(await line.getAttribute('class'), /text-red-600/)
    })
  })
})
