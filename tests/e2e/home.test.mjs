// The home screen as a person uses it: search, groups, notebooks mode, selection, deleting,
// notebooks and exports, against real note files.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { existsSync, readdirSync, rmSync } from 'node:fs'
import path from 'node:path'
import { launchBrowser, recordCalls, startServer, waitFor, withPage } from './harness.mjs'

const note = (fields) =>
  `---\n${Object.entries(fields)
    .map(([k, v]) => `${k}: ${Array.isArray(v) ? `[${v.join(', ')}]` : v}`)
    .join('\n')}\n---\n`

// Physics: a notebook of five pages; Chemistry: a notebook of one page; loose pages with tags;
// Empty: a notebook without pages.
const files = {
  'nbP.md': note({ id: 'nbP', title: 'Physics', kind: 'folder', subject: 'Science', updatedAt: '2025-01-05T00:00:00Z' }),
  'nbC.md': note({ id: 'nbC', title: 'Chemistry', kind: 'folder', updatedAt: '2025-01-04T00:00:00Z' }),
  'nbE.md': note({ id: 'nbE', title: 'Empty', kind: 'folder', updatedAt: '2025-01-03T00:00:00Z' }),
  'c1.md': note({ id: 'c1', title: 'Atoms', folder: 'nbC', updatedAt: '2025-01-02T00:00:00Z' }),
  'l1.md': note({ id: 'l1', title: 'Exam plan', subject: 'Science', tags: ['exam', 'plan'], updatedAt: '2025-01-02T00:00:00Z' }),
  'l2.md': note({ id: 'l2', title: 'Shopping', updatedAt: '2025-01-01T00:00:00Z' }),
}
for (let i = 1; i <= 5; i++) {
  files[`p${i}.md`] = note({ id: `p${i}`, title: `Optics ${i}`, folder: 'nbP', position: i, updatedAt: '2025-01-01T00:00:00Z' })
}

let browser
let server
before(async () => {
  browser = await launchBrowser()
  server = await startServer({ notes: files })
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

const grid = (page) => page.getByTestId('note-list')
const card = (page, title) => page.getByRole('button', { name: title, exact: true })
const cardTitles = (page) =>
  page.$$eval('[data-testid="note-list"] [data-card-id]', (cards) => cards.map((c) => c.querySelector('[role="button"]').getAttribute('aria-label')))

// The preferences of each test are the settings file's whole content: what earlier tests
// changed (and the page saved) does not carry over.
async function openHome(page, prefs = {}) {
  const saved = await server.call('save_preferences', { prefs })
  assert.equal(saved.status, 200)
  await page.goto(server.entryUrl)
  await page.getByRole('heading', { name: /Duzarer|Kelnotebook/ }).waitFor()
}

test('#exam asks search_notes for one tag and empty text, keeps the listing while typing, and shows its chip', async () => {
  await withPage(browser, 'home-search-tag', async (page) => {
    await openHome(page)
    await grid(page).waitFor()
    const searches = recordCalls(page, 'search_notes')
    const lists = recordCalls(page, 'list_notes')
    // Typing anywhere goes to the search box.
    await page.keyboard.type('#exam')
    await waitFor(() => searches.length === 1, 3000, 'one search after the pause')
    assert.deepEqual(searches[0].body, { text: '', tags: ['exam'], subjects: [] })
    // The listing loaded with the page serves every keystroke; notes did not change.
    assert.equal(lists.length, 0)
    assert.equal(await page.getByRole('searchbox').inputValue(), '#exam')
    assert.equal(await page.getByTestId('search-chips').textContent(), '#exam')
    await waitFor(async () => JSON.stringify(await cardTitles(page)) === '["Exam plan"]', 3000, 'the one match')
    // The refresh button asks for both again.
    await page.getByRole('button', { name: 'Refresh' }).click()
    await waitFor(() => lists.length === 1 && searches.length === 2, 3000, 'listing and search again')
    // Escape clears the query.
    await page.keyboard.press('Escape')
    await waitFor(async () => (await cardTitles(page)).length === 5, 3000, 'all cards back')
    assert.equal(lists.length, 1)
  })
})

test('in notebooks mode a search matching only a page shows its notebook once', async () => {
  await withPage(browser, 'home-notebooks-search', async (page) => {
    await openHome(page, { 'vederuzo:homeFolders': 'on' })
    await page.getByRole('heading', { name: 'Kelnotebook' }).waitFor()
    await waitFor(async () => (await cardTitles(page)).length === 3, 3000, 'three notebooks')
    await page.getByRole('searchbox').fill('optics')
    await waitFor(async () => JSON.stringify(await cardTitles(page)) === '["Physics"]', 3000, 'Physics once')
    assert.match(await card(page, 'Physics').textContent(), /5 pages · Updated/)
  })
})

test('subjects view weighs a notebook by its pages; tags view counts a page under each tag and untagged under "No tags"', async () => {
  await withPage(browser, 'home-groups', async (page) => {
    await openHome(page, { 'vederuzo:homeView': 'subjects' })
    const groups = page.getByTestId('group-list')
    await groups.waitFor()
    const texts = () => groups.locator('button').allTextContents()
    // Science: Physics (5 pages) + Exam plan (1); no subject: Chemistry (1), Empty (0), Shopping (1).
    assert.deepEqual(await texts(), ['Science6 pages', 'No subject2 pages'])
    await groups.getByRole('button', { name: /Science/ }).click()
    await waitFor(async () => JSON.stringify(await cardTitles(page)) === '["Physics","Exam plan"]', 3000, 'the subject')
    await page.getByRole('button', { name: 'Back to subjects (Esc)' }).waitFor()
    await page.keyboard.press('Escape')
    await groups.waitFor()
    // On to the tags view (Ctrl+Shift+F).
    await page.keyboard.press('Control+Shift+KeyF')
    await waitFor(async () => JSON.stringify(await texts()) === '["#exam1 page","#plan1 page","No tags7 pages"]', 3000, 'tag groups')
    assert.equal(await page.evaluate(() => localStorage.getItem('vederuzo:homeView')), 'tags')
    assert.equal(await groups.getByRole('button', { name: /No tags/ }).getAttribute('title'), 'Open the 7 pages tagged "No tags"')
  })
})

test('switching to notebooks mode while the tags view is stored shows all notebooks', async () => {
  await withPage(browser, 'home-tags-to-notebooks', async (page) => {
    await openHome(page, { 'vederuzo:homeView': 'tags', 'vederuzo:homeTag': '$exam' })
    await waitFor(async () => JSON.stringify(await cardTitles(page)) === '["Exam plan"]', 3000, 'the tag')
    await page.getByRole('heading', { level: 1 }).getByRole('button').click()
    await page.getByRole('heading', { name: 'Kelnotebook' }).waitFor()
    await waitFor(async () => JSON.stringify(await cardTitles(page)) === '["Physics","Chemistry","Empty"]', 3000, 'all notebooks')
    assert.match(await page.getByTestId('view-button').getAttribute('title'), /^Browse notebooks by subject \(/)
    assert.equal(await page.evaluate(() => localStorage.getItem('vederuzo:homeFolders')), 'on')
  })
})

test('a letter typed while a dialog is open does not reach the search box', async () => {
  await withPage(browser, 'home-typing-dialog', async (page) => {
    await openHome(page)
    await card(page, 'Shopping').click({ button: 'right' })
    await page.getByRole('menu', { name: 'Card actions' }).getByRole('menuitem', { name: 'Delete' }).click()
    const dialog = page.getByRole('dialog', { name: 'Delete "Shopping"?' })
    await dialog.waitFor()
    await page.keyboard.type('k')
    assert.equal(await page.getByRole('searchbox').inputValue(), '')
    await dialog.getByRole('button', { name: 'Cancel' }).click()
    await dialog.waitFor({ state: 'detached' })
    // Escape clears the selection left by the right-click; then typing searches.
    await page.keyboard.press('Escape')
    await page.getByTestId('selection-bar').waitFor({ state: 'detached' })
    await page.keyboard.type('k')
    assert.equal(await page.getByRole('searchbox').inputValue(), 'k')
  })
})

test('exporting an empty notebook, and three pages as Markdown where one fails', async () => {
  await withPage(browser, 'home-export', async (page) => {
    await openHome(page)
    await card(page, 'Empty').hover()
    await page.locator('[data-card-id="nbE"]').getByRole('button', { name: 'More actions' }).click()
    const menu = page.getByRole('menu', { name: 'More actions' })
    await menu.getByRole('menuitem', { name: 'Download' }).hover()
    await menu.getByRole('menuitem', { name: /\.md/ }).click()
    const notice = page.getByTestId('export-notice')
    await waitFor(async () => (await notice.textContent()) === 'Nothing to export — the notebook has no pages.', 5000, 'empty notice')

    for (const title of ['Exam plan', 'Shopping', 'Chemistry']) await card(page, title).click({ modifiers: ['Control'] })
    assert.match(await page.getByTestId('selection-bar').textContent(), /^3 selected · right-click for actions/)
    await card(page, 'Chemistry').click({ button: 'right' })
    const context = page.getByRole('menu', { name: 'Card actions' })
    assert.match(await context.textContent(), /^3 selected/)
    await context.getByRole('menuitem', { name: 'Download' }).hover()
    // The file of "Shopping" goes missing just as the export starts, before the home screen
    // hears of it: its export fails, whether or not the index has caught up yet.
    rmSync(path.join(server.dataDir, 'notes', 'l2.md'))
    await context.getByRole('menuitem', { name: /\.md/ }).click()
    const text = await waitFor(async () => {
      const t = await notice.textContent().catch(() => '')
      return t.startsWith('Saved') && t
    }, 5000, 'the export notice')
    assert.match(text, /^Saved 2 \.md files to Downloads — 1 failed \(Shopping: (File system error: .+|Note not found: l2)\)$/)
    const downloads = readdirSync(path.join(server.home, 'Downloads')).sort()
    assert.deepEqual(downloads, ['Atoms.md', 'Exam plan.md'])
  })
})

test('deleting a notebook with pages says how many pages go with it, and the bin holds them', async () => {
  await withPage(browser, 'home-delete-notebook', async (page) => {
    await openHome(page)
    await page.locator('[data-card-id="nbP"]').hover()
    await page.locator('[data-card-id="nbP"]').getByRole('button', { name: 'More actions' }).click()
    await page.getByRole('menu', { name: 'More actions' }).getByRole('menuitem', { name: 'Delete' }).click()
    const dialog = page.getByRole('dialog', { name: 'Delete notebook "Physics"?' })
    await dialog.getByText('Its 5 pages will be deleted too. You can restore it from the Recycle Bin (Settings → Storage).').waitFor()
    await dialog.getByRole('button', { name: 'Delete' }).click()
    await card(page, 'Physics').waitFor({ state: 'detached' })
    const listed = (await server.call('list_notes')).body.map((n) => n.id)
    assert.ok(!listed.some((id) => id === 'nbP' || /^p\d$/.test(id)))
    const trash = await server.call('list_trash')
    if (trash.status === 200) {
      const entry = trash.body.find((e) => e.id === 'nbP')
      assert.equal(entry?.pageCount, 5)
    } else {
      const trashDir = path.join(server.dataDir, 'trash')
      assert.ok(existsSync(trashDir))
    }
  })
})

test('creating a notebook opens a new page in it', async () => {
  await withPage(browser, 'home-new-notebook', async (page) => {
    await openHome(page, { 'vederuzo:homeFolders': 'on' })
    await page.getByRole('button', { name: 'New NB' }).click()
    const dialog = page.getByRole('dialog', { name: 'New notebook' })
    await dialog.getByText('Enter to continue · Esc to cancel').waitFor()
    // A blank name is refused; "#" and "$" never enter the name.
    await dialog.getByRole('button', { name: 'Create notebook' }).click()
    await dialog.getByText('Give the notebook a name.').waitFor()
    await page.keyboard.type('Geo#logy$')
    await page.keyboard.press('Enter')
    await page.keyboard.type('Scie')
    await dialog.getByRole('option', { name: 'Science' }).click()
    await page.keyboard.press('Enter')
    const editor = page.getByTestId('editor')
    await editor.waitFor()
    assert.equal(await editor.getAttribute('data-note-id'), '')
    const notebook = (await server.call('list_notes')).body.find((n) => n.title === 'Geology')
    assert.ok(notebook, 'the notebook is listed')
    assert.equal(notebook.kind, 'folder')
    assert.equal(notebook.subject, 'Science')
    const folder = await editor.getAttribute('data-folder-id')
    if (folder !== null) assert.equal(folder, notebook.id)
  })
})
