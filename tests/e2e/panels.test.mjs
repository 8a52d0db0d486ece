// The editor's panels as a person uses them: the notebook page list (open, rename, pin, drag),
// the quick switch, the subject and tag chips, the left sidebar's tabs and page tools, and the
// links sidebar.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { existsSync, readdirSync, readFileSync } from 'node:fs'
import path from 'node:path'
import { launchBrowser, recordCalls, startServer, waitFor, withPage } from './harness.mjs'

const note = (id, title, body, extra = '') => `---\nid: ${id}\ntitle: ${title}\n${extra}updatedAt: 2025-03-01T09:30:05Z\n---\n${body}\n`

let browser
let server

before(async () => {
  browser = await launchBrowser()
  server = await startServer({
    settings: { 'vederuzo:linksPanel': 'on' },
    notes: {
      'nb.md': note('nb', 'Geology', '', 'kind: folder\nsubject: Science\nlastPage: rocks\n'),
      'rocks.md': note('rocks', 'Rocks', 'See [Minerals](duzarer://minerals), again [minerals](duzarer://minerals), and [gone](duzarer://nothere).', 'folder: nb\nposition: 1\n'),
      'minerals.md': note('minerals', 'Minerals', 'Back to [Rocks](duzarer://rocks).', 'folder: nb\nposition: 2\npinned: true\n'),
      'fossils.md': note('fossils', 'Fossils', 'Old life.', 'folder: nb\nposition: 3\n'),
      'soil.md': note('soil', 'Soil', 'Dirt.', 'folder: nb\nposition: 4\n'),
      'other.md': note('other', 'History', '', 'kind: folder\n'),
      'rome.md': note('rome', 'Rome', 'Old city.', 'folder: other\n'),
      'loose.md': note('loose', 'Loose page', 'ab cd and more text', 'subject: Physics\ntags: [waves]\n'),
    },
  })
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

const editorShown = (page) => page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()

async function openNotebook(page) {
  await page.goto(server.entryUrl)
  await page.getByTestId('note-list').getByText('Geology', { exact: true }).click()
  await editorShown(page)
  await page.getByTestId('page-list').waitFor()
}

async function openLoose(page) {
  await page.goto(server.entryUrl)
  await page.getByTestId('note-list').getByText('Loose page', { exact: true }).click()
  await editorShown(page)
}

/** Opens a sidebar tab (a click on the open one would close it). */
async function openTab(page, name) {
  const tab = page.getByTestId(`tab-${name}`)
  if ((await tab.getAttribute('aria-pressed')) !== 'true') await tab.click()
}

/** A page of the notebook, chosen in its page list. */
async function openNotebookPage(page, id, title) {
  await openNotebook(page)
  const row = page.getByTestId('page-row').filter({ hasText: title }).getByRole('button', { name: title })
  if ((await row.getAttribute('aria-current')) !== 'page') await row.click()
  await page.locator(`[data-testid="editor"][data-note-id="${id}"][data-loaded="true"]`).waitFor()
}

const rowTitles = (page) => page.getByTestId('page-row').allInnerTexts()
const noteFile = (id) => readFileSync(path.join(server.dataDir, 'notes', `${id}.md`), 'utf8')

test('the page list drags pages into order among their own kind only, and renames in place', async () => {
  await withPage(browser, 'panels-page-list', async (page) => {
    const orders = recordCalls(page, 'set_page_order')
    await openNotebook(page)
    assert.deepEqual((await rowTitles(page)).map((t) => t.replace(/⋯/g, '').trim()), ['Minerals', 'Rocks', 'Fossils', 'Soil'])
    const row = (title) => page.getByTestId('page-row').filter({ hasText: title })

    // An unpinned page dropped on the pinned one: nothing moves, nothing is sent.
    await row('Soil').dragTo(row('Minerals'))
    await page.waitForTimeout(300)
    assert.equal(orders.length, 0)
    // Among unpinned pages: Soil goes before Rocks.
    await row('Soil').dragTo(row('Rocks'), { targetPosition: { x: 20, y: 3 } })
    await waitFor(() => orders.length === 1, 3000, 'the new order')
    assert.deepEqual(orders[0].body, { folder: 'nb', ids: ['minerals', 'soil', 'rocks', 'fossils'] })
    assert.deepEqual((await rowTitles(page)).map((t) => t.replace(/⋯/g, '').trim()), ['Minerals', 'Soil', 'Rocks', 'Fossils'])

    // Renaming another page to "#$" keeps its name ("#" and "$" never enter it).
    await row('Fossils').getByRole('button', { name: 'Fossils' }).dblclick()
    const field = page.getByRole('textbox', { name: 'Page name' })
    await field.waitFor()
    await page.keyboard.type('#$')
    assert.equal(await field.inputValue(), '')
    await page.keyboard.press('Enter')
    await field.waitFor({ state: 'detached' })
    assert.match(noteFile('fossils'), /^title: Fossils$/m)
    // A real name is sent, and the list shows it.
    await row('Fossils').getByRole('button', { name: 'Fossils' }).dblclick()
    await page.keyboard.type('Fossil records')
    await page.keyboard.press('Enter')
    await row('Fossil records').waitFor()
    assert.match(noteFile('fossils'), /^title: Fossil records$/m)
    // A click opens a page (after the double-click wait).
    await row('Soil').getByRole('button', { name: 'Soil' }).click()
    await page.locator('[data-testid="editor"][data-note-id="soil"][data-loaded="true"]').waitFor()
  })
})

test('the quick switch lists a notebook’s pages under "In this notebook", never the notebook itself, and opens by keyboard', async () => {
  await withPage(browser, 'panels-quick-switch', async (page) => {
    await openNotebook(page)
    await page.keyboard.press('Control+o')
    const popover = page.getByTestId('quick-switch')
    await popover.waitFor()
    await popover.getByTestId('switch-row').first().waitFor()
    const sections = await popover.getByTestId('switch-section').allInnerTexts()
    assert.ok(sections.map((s) => s.toUpperCase()).includes('IN THIS NOTEBOOK'))
    const rows = await popover.getByTestId('switch-row').allInnerTexts()
    assert.ok(!rows.some((r) => r.startsWith('Geology')), 'the open notebook is not listed')
    assert.ok(rows.some((r) => r.startsWith('History')), 'other notebooks are')
    await page.keyboard.type('rme')
    const matched = await popover.getByTestId('switch-row').allInnerTexts()
    assert.equal(matched.length, 1)
    assert.match(matched[0], /Rome/)
    await page.keyboard.press('Enter')
    await page.locator('[data-testid="editor"][data-note-id="rome"][data-folder-id="other"][data-loaded="true"]').waitFor()
  })
})

test('the Details popover adds "#Exam" as Exam and ignores "exam" afterwards; chips show subject and tags', async () => {
  await withPage(browser, 'panels-details', async (page) => {
    await openLoose(page)
    const chips = page.getByTestId('header-chips')
    await chips.getByTitle('Subject: Physics — click to change').waitFor()
    await chips.getByTitle('Tag: waves — click to edit tags').click()
    const popover = page.getByTestId('details-popover')
    await popover.waitFor()
    const tags = popover.getByRole('textbox', { name: 'Tags' })
    await tags.click()
    await page.keyboard.type('#Exam')
    await page.keyboard.press('Enter')
    await page.keyboard.type('exam,')
    await page.keyboard.press('Escape')
    await popover.waitFor({ state: 'detached' })
    await waitFor(() => /tags:/.test(noteFile('loose')) && /Exam/.test(noteFile('loose')), 5000, 'the save')
    const file = noteFile('loose')
    assert.match(file, /^tags:\n?(.*\n)*?.*waves/m)
    assert.equal((file.match(/exam/gi) ?? []).length, 1, file)
    assert.equal(await page.getByTestId('editor').count(), 1, 'Escape closed only the popover')
  })
})

test('Redact bar turns "ab cd" into five X under one bar, Redact XXX into "XX XX"; variables list and rename', async () => {
  await withPage(browser, 'panels-tools', async (page) => {
    await openLoose(page)
    // Ctrl+\ opens the tab the page last had (none yet: Elements).
    await page.keyboard.press('Control+\\')
    await page.getByTestId('elements-panel').waitFor()
    await openTab(page, 'tools')
    const tools = page.getByTestId('tools-panel')
    await tools.waitFor()
    // Nothing selected: the tool says what to do.
    await tools.getByRole('button', { name: 'Redact bar' }).click()
    await tools.getByText('Select some text in the note first, then click Redact.').waitFor()

    const selectFirst = (n) =>
      page.evaluate((n) => {
        const text = document.querySelector('.ProseMirror p').firstChild
        const range = document.createRange()
        range.setStart(text, 0)
        range.setEnd(text, n)
        const sel = getSelection()
        sel.removeAllRanges()
        sel.addRange(range)
      }, n)
    await page.locator('.ProseMirror p').first().click()
    await selectFirst(5)
    await tools.getByRole('button', { name: 'Redact bar' }).click()
    const bar = page.locator('.ProseMirror .redacted')
    assert.equal(await bar.count(), 1)
    assert.equal(await bar.innerText(), 'XXXXX')
    await page.keyboard.press('Control+z')
    await selectFirst(5)
    await tools.getByRole('button', { name: 'Redact XXX' }).click()
    assert.match(await page.locator('.ProseMirror p').first().innerText(), /^XX XX and more text/)

    // A variable inserted from the tab, listed, and renamed everywhere.
    await page.keyboard.press('End')
    await tools.getByRole('button', { name: 'Variable', exact: true }).click()
    const dialog = page.getByTestId('dialog')
    await dialog.getByRole('textbox').fill('[client]')
    await page.keyboard.press('Enter')
    await page.locator('.ProseMirror .variable-chip').waitFor()
    await tools.getByRole('button', { name: 'Show variables' }).click()
    const list = page.getByTestId('variable-list')
    await list.getByText('Variables (1)').waitFor()
    await list.getByRole('button', { name: /client/ }).click()
    await dialog.getByText('Renames the “client” variable.').waitFor()
    await dialog.getByRole('textbox').fill('customer')
    await page.keyboard.press('Enter')
    await list.getByRole('button', { name: /customer/ }).waitFor()
    assert.equal(await page.locator('.ProseMirror .variable-chip').innerText(), 'customer')
  })
})

test('the links sidebar lists a page linked twice once, marks a missing one, and shows what links here', async () => {
  await withPage(browser, 'panels-links', async (page) => {
    await openNotebookPage(page, 'rocks', 'Rocks')
    const sidebar = page.getByTestId('links-sidebar')
    const out = sidebar.getByTestId('links-out')
    await out.getByText('Minerals').waitFor()
    assert.deepEqual(await out.getByTestId('link-row').allInnerTexts(), ['Minerals', 'Missing page'])
    await sidebar.getByTestId('links-in').getByText('Minerals').waitFor()
    await sidebar.getByTestId('local-graph').waitFor()
    // A link added in the page shows up.
    await page.locator('.ProseMirror p').first().click()
    await page.keyboard.press('End')
    await page.keyboard.type(' [[Fos')
    await page.getByTestId('page-link-row').first().waitFor()
    await page.keyboard.press('Enter')
    await out.getByText('Fossil').waitFor()
    // A click on a row opens it.
    await out.getByTestId('link-row').filter({ hasText: 'Minerals' }).click()
    await page.locator('[data-testid="editor"][data-note-id="minerals"][data-loaded="true"]').waitFor()
  })
})

test('a drawn signature is stored under assets/signatures, inserted, and can be moved', async () => {
  await withPage(browser, 'panels-signature', async (page) => {
    await openLoose(page)
    await page.locator('.ProseMirror p').first().click()
    await openTab(page, 'tools')
    await page.getByTestId('tools-panel').getByRole('button', { name: 'Signature' }).click()
    const dialog = page.getByTestId('signature-dialog')
    await dialog.waitFor()
    assert.equal(await dialog.getByRole('button', { name: 'Insert' }).isDisabled(), true)
    const canvas = await dialog.getByTestId('signature-canvas').boundingBox()
    await page.mouse.move(canvas.x + 60, canvas.y + 120)
    await page.mouse.down()
    for (const [dx, dy] of [[40, -50], [80, 20], [120, -30], [160, 10]]) await page.mouse.move(canvas.x + 60 + dx, canvas.y + 120 + dy, { steps: 4 })
    await page.mouse.up()
    await dialog.getByRole('button', { name: 'Insert' }).click()
    await dialog.waitFor({ state: 'detached' })
    const img = page.locator('.ProseMirror [data-testid="image-node"] img')
    await img.waitFor()
    const signatures = path.join(server.dataDir, 'notes', 'assets', 'signatures')
    await waitFor(() => existsSync(signatures) && readdirSync(signatures).length === 1, 3000, 'the stored signature')
    assert.match(await img.getAttribute('src'), /signatures/)
    // Cropped to the ink: far smaller than the 480 × 200 drawing area.
    const size = await img.evaluate((el) => [el.naturalWidth, el.naturalHeight])
    assert.ok(size[0] < 480 * 2 && size[1] < 200, `${size}`)

    // Dragged over the page, it stays where it was dropped.
    const before = await img.boundingBox()
    await page.mouse.move(before.x + 10, before.y + 10)
    await page.mouse.down()
    await page.mouse.move(before.x + 130, before.y + 70, { steps: 6 })
    await page.mouse.up()
    const moved = await img.boundingBox()
    assert.ok(Math.abs(moved.x - before.x - 120) < 3 && Math.abs(moved.y - before.y - 60) < 3, `${JSON.stringify(before)} → ${JSON.stringify(moved)}`)
    await waitFor(() => /signatures\/[^)]+\.png "\d*\|0\|120\|60/.test(noteFile('loose')), 5000, 'the moved signature saved')

    // The saved signature is offered the next time.
    await page.getByTestId('tools-panel').getByRole('button', { name: 'Signature' }).click()
    await dialog.getByTestId('saved-signature').waitFor()
    await page.keyboard.press('Escape')
  })
})

test('the Images and Media tabs insert stored files and presets, and upload dropped files', async () => {
  await withPage(browser, 'panels-media', async (page) => {
    await openLoose(page)
    await page.locator('.ProseMirror p').first().click()
    await page.keyboard.press('End')
    await openTab(page, 'media')
    const media = page.getByTestId('media-panel')
    await media.getByText('No uploads yet — use + to add gifs, video, or audio. Preset gifs are below.').waitFor()
    await media.getByRole('button', { name: 'Happy Cat GIF' }).click()
    await page.locator('.ProseMirror img[src*="preset-"]').waitFor()
    assert.match(await page.locator('.ProseMirror img[src*="preset-"]').getAttribute('src'), /preset-Happy.?Cat.?GIF[^/]*\.gif$/)
    // The same preset again: saved under the same name, which keeps the first file; both pictures show it.
    await media.getByRole('button', { name: 'Happy Cat GIF' }).click()
    const presetPictures = page.locator('.ProseMirror img[src*="preset-"]')
    await waitFor(async () => (await presetPictures.count()) === 2, 3000, 'the second preset picture')
    const sources = await presetPictures.evaluateAll((imgs) => imgs.map((img) => img.getAttribute('src')))
    assert.equal(sources[0], sources[1])
    assert.deepEqual(readdirSync(path.join(server.dataDir, 'notes', 'assets')).filter((name) => name.startsWith('preset-')), ['preset-HappyCatGIF.gif'])

    // A file dropped on the Images tab is uploaded and listed; a click inserts it.
    await openTab(page, 'images')
    const images = page.getByTestId('images-panel')
    await images.getByText(/No images yet|Loading…/).first().waitFor()
    const png = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=='
    const transfer = await page.evaluateHandle((b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))
      const data = new DataTransfer()
      data.items.add(new File([bytes], 'dot.png', { type: 'image/png' }))
      return data
    }, png)
    await page.dispatchEvent('[data-testid="images-panel"]', 'dragover', { dataTransfer: transfer })
    await page.dispatchEvent('[data-testid="images-panel"]', 'drop', { dataTransfer: transfer })
    await images.getByTestId('image-tile').first().waitFor()
    assert.equal(await images.getByTestId('image-tile').count(), 1, 'signatures stay out of the images')
    const pictures = page.locator('.ProseMirror [data-testid="image-node"]')
    const before = await pictures.count()
    await images.getByTestId('image-tile').first().click()
    await waitFor(async () => (await pictures.count()) === before + 1, 3000, 'the inserted picture')
    // Its delete button moves it to the Recycle Bin.
    await images.getByRole('button', { name: /^Move .*\.png to the Recycle Bin$/ }).click()
    await images.getByText('No images yet. Paste, drop, or insert an image and it\'ll show up here.').waitFor()
  })
})

test('the Elements tab inserts blocks, shapes and both diagrams; Import adds a document at the page’s end; the Data tab imports a table at the caret', async () => {
  await withPage(browser, 'panels-elements-import', async (page) => {
    await openNotebookPage(page, 'soil', 'Soil')
    await page.locator('.ProseMirror p').first().click()
    await page.keyboard.press('End')
    await openTab(page, 'elements')
    const elements = page.getByTestId('elements-panel')
    await elements.getByRole('button', { name: 'Diagram', exact: true }).click()
    await elements.getByRole('button', { name: 'ER diagram' }).click()
    await elements.getByRole('button', { name: 'Hexagon' }).click()
    await page.keyboard.type('In a hexagon')
    await waitFor(async () => (await page.getByTestId('diagram-block').count()) === 2, 3000, 'two diagram blocks')
    await waitFor(() => (noteFile('soil').match(/```diagram/g) ?? []).length === 2 && /In a hexagon/.test(noteFile('soil')), 5000, 'the diagrams saved')
    const [blank, er] = [...noteFile('soil').matchAll(/```diagram\n([\s\S]*?)\n```/g)].map((m) => m[1])
    assert.ok(er.length > blank.length, 'the ER diagram starts with entities')
    // A selected diagram stays when a block is inserted: the divider from the toolbar and the
    // table from the tab go below their diagrams.
    await page.getByTestId('diagram-block').first().click()
    await page.getByTestId('toolbar').getByRole('button', { name: 'Divider' }).click()
    await page.getByTestId('diagram-block').nth(1).click()
    await elements.getByRole('button', { name: 'Table', exact: true }).click()
    assert.equal(await page.getByTestId('diagram-block').count(), 2)
    assert.deepEqual(
      await page.locator('.ProseMirror > *').evaluateAll((blocks) =>
        blocks.map((b) => ['diagram-block', 'hr', 'table', 'shape-node', 'p'].find((kind) => b.matches(`.${kind}, ${kind}`) || b.querySelector(`.${kind}, ${kind}`))),
      ),
      ['p', 'diagram-block', 'hr', 'diagram-block', 'table', 'shape-node', 'p'],
    )

    // The rail's Import: a Markdown file's content goes to the end of the page, with a notice.
    const chooser = page.waitForEvent('filechooser')
    await page.getByTestId('sidebar-import').click()
    await (await chooser).setFiles({ name: 'field notes.md', mimeType: 'text/markdown', buffer: Buffer.from('## Field notes\n\nClay holds water.\n') })
    await page.locator('.ProseMirror h2', { hasText: 'Field notes' }).waitFor()
    await page.getByTestId('export-notice').waitFor()
    assert.match(await page.locator('.ProseMirror').innerText(), /In a hexagon[\s\S]*Field notes\s+Clay holds water\.\s*$/)

    // The Data tab: a CSV becomes a table at the caret; a file with no rows says so; the tools act on the table.
    await page.locator('.ProseMirror p').first().click()
    await page.keyboard.press('End')
    await openTab(page, 'data')
    const data = page.getByTestId('data-panel')
    await data.getByTestId('data-tools').waitFor()
    const importCsv = async (name, text) => {
      const csvChooser = page.waitForEvent('filechooser')
      await data.getByRole('button', { name: 'Import CSV' }).click()
      await (await csvChooser).setFiles({ name, mimeType: 'text/csv', buffer: Buffer.from(text) })
    }
    const tables = page.locator('.ProseMirror table')
    const tablesBefore = await tables.count()
    await importCsv('empty.csv', '')
    await data.getByTestId('csv-info').waitFor()
    assert.equal(await tables.count(), tablesBefore)
    await importCsv('rocks.csv', 'Rock,Hardness\nTalc,1\nQuartz,7\n')
    const table = tables.first()
    await waitFor(async () => (await tables.count()) === tablesBefore + 1, 3000, 'the imported table')
    assert.deepEqual(await table.locator('th').allInnerTexts(), ['Rock', 'Hardness'])
    await waitFor(() => /\| Talc \| 1 \|/.test(noteFile('soil')), 5000, 'the table saved')
    const body = noteFile('soil')
    assert.ok(body.indexOf('| Rock') < body.indexOf('```diagram'), 'the table went in at the caret, before the diagrams')
    await table.locator('td', { hasText: 'Quartz' }).click()
    await data.getByRole('button', { name: 'Sort Z→A' }).click()
    await waitFor(async () => (await table.locator('tr').nth(1).innerText()).startsWith('Talc'), 3000, 'the sorted table')
  })
})
