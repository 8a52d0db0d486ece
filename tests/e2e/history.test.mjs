// The page history dialog in Chromium against the real backend: versions recorded across
// starts of the app, the word-level comparison, and restoring a version. Screenshots light and
// dark go to tests/e2e/artifacts/history-*.png.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import path from 'node:path'
import { cpSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { artifactsDir, launchBrowser, realErrors, startServer, withPage } from './harness.mjs'

const FIRST = 'The garden needs water every morning.\n\nCall the plumber about the kitchen sink.'
const SECOND = 'The garden needs water every evening.\n\nCall the plumber about the kitchen sink.\n\nBuy seeds for spring.'
const note = (body) => `---\nid: plan\ntitle: House plan\ncreatedAt: 2025-03-01T09:30:05Z\nupdatedAt: 2025-03-01T09:30:05Z\n---\n${body}\n`

let browser
let home

/** A copy of the prepared data, so that each test starts from the same history. */
function freshHome() {
  const copy = mkdtempSync(path.join(tmpdir(), 'duzarer-e2e-history-'))
  cpSync(home, copy, { recursive: true })
  return copy
}

before(async () => {
  browser = await launchBrowser()
  // Two starts of the app: the first records the page as it was, the second an edit of it,
  // recorded when the app closes.
  const first = await startServer({ notes: { 'plan.md': note(FIRST) } })
  home = first.home
  await first.stop({ keepHome: true })
  const second = await startServer({ home })
  const saved = await second.call('save_note', { input: { id: 'plan', title: 'House plan', body: SECOND } })
  assert.equal(saved.status, 200)
  await second.stop({ keepHome: true })
})
after(async () => {
  await browser?.close()
  if (home) rmSync(home, { recursive: true, force: true })
})

async function openPlan(page, server) {
  await page.goto(server.entryUrl)
  await page.getByTestId('note-list').getByText('House plan', { exact: true }).click()
  await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
}

for (const theme of ['light', 'dark']) {
  test(`the history lists the versions and compares one with the current text (${theme})`, async () => {
    const server = await startServer({ home: freshHome() })
    try {
      await withPage(
        browser,
        `history-${theme}`,
        async (page, errors) => {
          await openPlan(page, server)
          await page.locator('.ProseMirror').click()
          await page.keyboard.press('Control+End')
          await page.keyboard.type(' And paint the fence.')
          await page.getByRole('button', { name: 'Page history…' }).click()
          const dialog = page.getByTestId('page-history')
          const options = dialog.getByRole('option')
          await options.nth(1).waitFor()
          assert.deepEqual(await options.locator('.truncate').allTextContents(), ['Edited “House plan”', 'Page history started'])

          // The newest version lacks only what was just typed.
          await dialog.getByTestId('history-diff').waitFor()
          const typed = await dialog.locator('[data-diff="added"]').allTextContents()
          assert.deepEqual(typed.map((t) => t.trim()), ['And paint the fence.'])
          assert.equal(await dialog.locator('[data-diff="removed"]').count(), 0)

          // The first version, word by word.
          await options.nth(1).click()
          await dialog.getByTestId('history-change-summary').getByText('added since').waitFor()
          const removed = await dialog.locator('[data-diff="removed"]').allTextContents()
          const added = await dialog.locator('[data-diff="added"]').allTextContents()
          assert.deepEqual(removed, ['morning'])
          assert.equal(added[0], 'evening')
          assert.match(added.join(''), /Buy seeds for spring/)
          mkdirSync(artifactsDir, { recursive: true })
          await page.screenshot({ path: path.join(artifactsDir, `history-${theme}.png`) })

          await dialog.getByRole('tab', { name: 'This version' }).click()
          await dialog.getByTestId('history-preview').getByText('every morning', { exact: false }).waitFor()
          await page.keyboard.press('Escape')
          await dialog.waitFor({ state: 'detached' })
          assert.deepEqual(realErrors(errors), [])
        },
        { context: { colorScheme: theme } },
      )
    } finally {
      await server.stop()
    }
  })
}

test('restoring a version gives the page its text and keeps the replaced text as a version', async () => {
  const server = await startServer({ home: freshHome() })
  try {
    await withPage(browser, 'history-restore', async (page, errors) => {
      await openPlan(page, server)
      await page.getByRole('button', { name: 'Page history…' }).click()
      const dialog = page.getByTestId('page-history')
      await dialog.getByRole('option').nth(1).click()
      await dialog.getByTestId('history-change-summary').getByText('added since').waitFor()
      await dialog.getByRole('button', { name: 'Restore this version' }).click()
      await page.getByRole('dialog', { name: 'Restore this version?' }).getByRole('button', { name: 'Restore' }).click()
      await dialog.waitFor({ state: 'detached' })
      await page.locator('.ProseMirror').getByText('every morning', { exact: false }).waitFor()
      assert.equal(await page.locator('.ProseMirror').getByText('Buy seeds').count(), 0)
      const stored = await server.call('get_note', { id: 'plan' })
      assert.equal(stored.body.body.trimEnd(), FIRST)

      const listed = await server.call('list_page_history', { id: 'plan' })
      assert.match(listed.body[0].summary, /^Restored the version of /)
      assert.equal(listed.body.length, 3)
      assert.deepEqual(realErrors(errors), [])
    })
  } finally {
    await server.stop()
  }
})
