// Every view and mode of the home screen, light and dark: what each shows, kept as screenshots
// under artifacts/ to be looked at.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync } from 'node:fs'
import path from 'node:path'
import { artifactsDir, launchBrowser, startServer, withPage } from './harness.mjs'

const note = (id, fields) =>
  `---\nid: ${id}\n${Object.entries(fields)
    .map(([k, v]) => `${k}: ${Array.isArray(v) ? `[${v.join(', ')}]` : v}`)
    .join('\n')}\n---\n`

const notes = {
  'nb1.md': note('nb1', { title: 'Biology lectures', kind: 'folder', subject: 'Biology', favorite: true, updatedAt: '2025-03-01T09:30:05Z' }),
  'nb2.md': note('nb2', { title: 'Organic chemistry', kind: 'folder', subject: 'Chemistry', updatedAt: '2025-02-20T10:00:00Z' }),
  'p1.md': note('p1', { title: 'Cells and membranes', folder: 'nb1', updatedAt: '2025-03-01T09:30:05Z' }),
  'p2.md': note('p2', { title: 'Photosynthesis', folder: 'nb1', updatedAt: '2025-02-28T09:30:05Z' }),
  'p3.md': note('p3', { title: 'Alkanes', folder: 'nb2', updatedAt: '2025-02-20T10:00:00Z' }),
  'l1.md': note('l1', { title: 'Exam plan for the spring term', subject: 'Biology', tags: ['exam', 'plan'], favorite: true, updatedAt: '2025-02-27T08:00:00Z' }),
  'l2.md': note('l2', { title: 'Reading list', subject: 'Literature', tags: ['books'], updatedAt: '2025-02-25T08:00:00Z' }),
  'l3.md': note('l3', { title: 'Groceries', updatedAt: '2025-02-21T08:00:00Z' }),
  'l4.md': note('l4', { title: 'Lab safety', subject: 'Chemistry', tags: ['exam'], updatedAt: '2025-02-19T08:00:00Z' }),
}

let browser
let server
before(async () => {
  browser = await launchBrowser()
  server = await startServer({ notes })
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

const cases = [
  { name: 'pages', prefs: {}, heading: 'Duzarer', grid: 'note-list', count: 6 },
  { name: 'pages-subjects', prefs: { 'vederuzo:homeView': 'subjects' }, heading: 'Duzarer', grid: 'group-list', count: 4 },
  { name: 'pages-tags', prefs: { 'vederuzo:homeView': 'tags' }, heading: 'Duzarer', grid: 'group-list', count: 4 },
  { name: 'pages-in-subject', prefs: { 'vederuzo:homeView': 'subjects', 'vederuzo:homeSubject': '$Biology' }, heading: 'Duzarer', grid: 'note-list', count: 2 },
  { name: 'notebooks', prefs: { 'vederuzo:homeFolders': 'on' }, heading: 'Kelnotebook', grid: 'note-list', count: 2 },
  { name: 'notebooks-subjects', prefs: { 'vederuzo:homeFolders': 'on', 'vederuzo:homeView': 'subjects' }, heading: 'Kelnotebook', grid: 'group-list', count: 2 },
  // A search with its chips, in a narrow window: one column of cards.
  { name: 'search-narrow', prefs: {}, heading: 'Duzarer', grid: 'note-list', count: 2, query: 'exam $i', viewport: { width: 420, height: 760 } },
]

for (const theme of ['light', 'dark']) {
  test(`each view and mode in ${theme}`, async () => {
    mkdirSync(artifactsDir, { recursive: true })
    for (const c of cases) {
      const options = c.viewport ? { context: { viewport: c.viewport } } : {}
      await withPage(browser, `home-${c.name}-${theme}`, async (page) => {
        // The settings file holds exactly this case's preferences; the page applies them at start.
        const saved = await server.call('save_preferences', { prefs: { ...c.prefs, 'vederuzo:themeMode': theme } })
        assert.equal(saved.status, 200)
        await page.goto(server.entryUrl)
        await page.getByRole('heading', { name: c.heading }).waitFor()
        if (c.query) {
          await page.getByTestId(c.grid).waitFor()
          await page.getByRole('searchbox').fill(c.query)
          await page.getByTestId('search-chips').waitFor()
          await page.waitForFunction((n) => document.querySelectorAll('[data-card-id]').length === n, c.count)
        }
        const grid = page.getByTestId(c.grid)
        await grid.waitFor()
        const items = c.grid === 'note-list' ? grid.locator('[data-card-id]') : grid.locator('button')
        assert.equal(await items.count(), c.count, c.name)
        assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), theme === 'dark')
        if (c.name === 'pages') {
          // Selection and its bar belong in the picture of the pages grid.
          await page.getByRole('button', { name: 'Reading list', exact: true }).click({ modifiers: ['Control'] })
          await page.getByTestId('selection-bar').waitFor()
        }
        await page.screenshot({ path: path.join(artifactsDir, `home-${c.name}-${theme}.png`) })
      }, options)
    }
  })
}
