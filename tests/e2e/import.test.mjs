// Importing files as a person does: the home screen's Import button makes a new page of a
// document, the page's Import button adds a document (or a PDF) at the end of the page, the Data
// tab's Import CSV puts a workbook's table at the caret, and a spreadsheet dropped on a page
// becomes a table there. Screenshots of each go to artifacts/.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { artifactsDir, launchBrowser, repoRoot, startServer, waitFor, withPage } from './harness.mjs'
import { text, writePdf } from './pdfWriter.mjs'

const fixtures = path.join(repoRoot, 'tests/fixtures/import')
const note = (id, title, body) => `---\nid: ${id}\ntitle: ${title}\nupdatedAt: 2025-03-01T09:30:05Z\n---\n${body}\n`

let browser
let server
before(async () => {
  browser = await launchBrowser()
  server = await startServer({
    notes: {
      'sheet.md': note('sheet', 'Budget', 'First paragraph\nSecond paragraph'),
      'diary.md': note('diary', 'Diary', 'Morning notes'),
      'plan.md': note('plan', 'Plan', 'Alpha paragraph\nOmega paragraph'),
    },
  })
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

const notesDir = () => path.join(server.dataDir, 'notes')
const noteFiles = () => readdirSync(notesDir()).filter((name) => name.endsWith('.md'))
const shot = (page, name) => page.screenshot({ path: path.join(artifactsDir, `import-${name}.png`) })

/** Opens a page from the home screen's list and waits for its editor. */
async function openPage(page, title) {
  await page.goto(server.entryUrl)
  await page.getByTestId('note-list').getByText(title, { exact: true }).click()
  await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
}

/** The page's top-level blocks as "TAG:first characters" (tables as TABLE). */
const blockOrder = (page) =>
  page.$$eval('.ProseMirror > *', (blocks) => blocks.map((b) => (b.querySelector('table') ? 'TABLE' : b.tagName) + ':' + b.textContent.slice(0, 20)))

test('the home screen imports a Word document with pictures into a new page whose pictures are stored and shown', async () => {
  await withPage(browser, 'import-docx-home', async (page) => {
    await page.goto(server.entryUrl)
    await page.getByTestId('note-list').waitFor()
    const before = new Set(noteFiles())
    const chooser = page.waitForEvent('filechooser')
    await page.getByRole('button', { name: 'Import', exact: true }).click()
    await (await chooser).setFiles(path.join(fixtures, 'docx-pictures-png-jpeg-emf-wmf.docx'))

    const notice = page.getByText(/^Imported "docx-pictures-png-jpeg-emf-wmf.docx" into "docx-pictures-png-jpeg-emf-wmf"/)
    await notice.waitFor()
    await shot(page, 'home-notice')
    assert.match(await notice.textContent(), /— An image in a format the app can't show \(\.wmf\) was skipped\. .*\(\.emf\)/)

    // The new page's file: its pictures are under assets/doc-images, and the files exist.
    const created = noteFiles().filter((name) => !before.has(name))
    assert.equal(created.length, 1)
    const text = readFileSync(path.join(notesDir(), created[0]), 'utf8')
    assert.match(text, /title: docx-pictures-png-jpeg-emf-wmf/)
    const pictures = [...text.matchAll(/!\[\]\((assets\/doc-images\/[^ )]+)/g)].map((m) => m[1])
    assert.equal(pictures.length, 2)
    for (const picture of pictures) assert.ok(existsSync(path.join(notesDir(), picture)), picture)

    // The home screen lists the page; opening it shows both pictures.
    await page.getByTestId('note-list').getByText('docx-pictures-png-jpeg-emf-wmf', { exact: true }).click()
    await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
    const images = page.locator('.ProseMirror img')
    await waitFor(async () => (await images.count()) === 2, 5000, 'two pictures')
    await waitFor(
      () => images.evaluateAll((list) => list.every((img) => img.complete && img.naturalWidth > 0)),
      5000,
      'the pictures to load',
    )
    await shot(page, 'docx-page')
  })
})

test('a file that holds nothing says so and makes no page', async () => {
  await withPage(browser, 'import-empty', async (page) => {
    await page.goto(server.entryUrl)
    await page.getByTestId('note-list').waitFor()
    const before = noteFiles().length
    const chooser = page.waitForEvent('filechooser')
    await page.getByRole('button', { name: 'Import', exact: true }).click()
    await (await chooser).setFiles({ name: 'empty.csv', mimeType: 'text/csv', buffer: Buffer.from(',,\n,,\n') })
    await page.getByText('Nothing could be read from "empty.csv".').waitFor()
    assert.equal(noteFiles().length, before)
  })
})

test('a workbook dropped on a page becomes its table after the paragraph under the pointer', async () => {
  await withPage(browser, 'import-drop-xlsx', async (page) => {
    await page.goto(server.entryUrl)
    await page.getByTestId('note-list').getByText('Budget', { exact: true }).click()
    await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
    const first = page.locator('.ProseMirror p', { hasText: 'First paragraph' })
    const box = await first.boundingBox()
    const bytes = readFileSync(path.join(fixtures, 'xlsx-inline-strings.xlsx')).toString('base64')
    const dataTransfer = await page.evaluateHandle((b64) => {
      const data = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))
      const transfer = new DataTransfer()
      transfer.items.add(new File([data], 'inline.xlsx', { type: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet' }))
      return transfer
    }, bytes)
    await page.dispatchEvent('.ProseMirror', 'drop', { dataTransfer, clientX: box.x + 20, clientY: box.y + box.height / 2 })

    const table = page.locator('.ProseMirror table')
    await table.waitFor()
    const order = await page.$$eval('.ProseMirror > *', (blocks) => blocks.map((b) => (b.querySelector('table') ? 'TABLE' : b.tagName) + ':' + b.textContent.slice(0, 20)))
    assert.deepEqual(order.slice(0, 4), ['P:First paragraph', 'H2:Sheet1', 'TABLE:NumbersStringsInline', 'P:Second paragraph'])
    assert.equal(await table.locator('tr').count(), 7)
    // The page saves itself with the table in its body.
    await waitFor(() => /\| 12 \| A \| 1st Inline String \| 12 \|/.test(readFileSync(path.join(notesDir(), 'sheet.md'), 'utf8')), 5000, 'the saved table')
  })
})

test("the page's Import button adds a Word document at the end of the page, and a PDF after asking how", async () => {
  await withPage(browser, 'import-into-page', async (page) => {
    await openPage(page, 'Diary')
    let chooser = page.waitForEvent('filechooser')
    await page.getByTestId('sidebar-import').click()
    await (await chooser).setFiles(path.join(fixtures, 'docx-title-headings-table-links.docx'))
    await page.getByText('Imported "docx-title-headings-table-links.docx"', { exact: true }).waitFor()
    const order = await blockOrder(page)
    assert.deepEqual(order.slice(0, 3), ['P:Morning notes', 'H1:Sample Word Document', 'H2:And now for a subtit'])
    assert.ok(order.some((block) => block.startsWith('TABLE:This is a table')), order.join(' / '))
    assert.equal(await page.locator('.ProseMirror a[href="http://tika.apache.org/"]').count(), 1)
    await shot(page, 'into-page')

    // A PDF asks first; its text goes after what the document brought.
    const pdf = path.join(server.home, 'minutes.pdf')
    writeFileSync(pdf, writePdf([{ content: text(72, 720, 24, 'Meeting minutes') + text(72, 690, 11, 'Everyone agreed on the new schedule.') }]))
    chooser = page.waitForEvent('filechooser')
    await page.getByTestId('sidebar-import').click()
    await (await chooser).setFiles(pdf)
    const dialog = page.getByTestId('pdf-import-dialog')
    await dialog.getByText('Import into page').waitFor()
    await shot(page, 'pdf-question')
    await dialog.getByRole('button', { name: /Editable document/ }).click()
    await page.getByText('Imported 1 page from "minutes.pdf"', { exact: true }).waitFor()
    const after = (await blockOrder(page)).filter((block) => block !== 'P:')
    assert.deepEqual(after.slice(-2), ['H1:Meeting minutes', 'P:Everyone agreed on t'])
    await waitFor(() => /# Meeting minutes\n\nEveryone agreed on the new schedule\./.test(readFileSync(path.join(notesDir(), 'diary.md'), 'utf8')), 5000, 'the saved page')
  })
})

test("the Data tab's Import CSV puts a workbook's table at the caret", async () => {
  await withPage(browser, 'import-data-tab', async (page) => {
    await openPage(page, 'Plan')
    await page.locator('.ProseMirror p', { hasText: 'Alpha paragraph' }).click()
    await page.keyboard.press('End')
    if ((await page.getByTestId('tab-data').getAttribute('aria-pressed')) !== 'true') await page.getByTestId('tab-data').click()
    const chooser = page.waitForEvent('filechooser')
    await page.getByTestId('data-panel').getByRole('button', { name: /Import CSV/ }).click()
    await (await chooser).setFiles(path.join(fixtures, 'xlsx-number-date-formats.xlsx'))

    const table = page.locator('.ProseMirror table')
    await table.waitFor()
    const order = (await blockOrder(page)).filter((block) => block !== 'P:')
    assert.deepEqual(order, ['P:Alpha paragraph', 'TABLE:|Number #,##0.001599', 'P:Omega paragraph'])
    assert.equal(await table.locator('tr').count(), 12)
    assert.equal(await table.locator('tr', { hasText: 'Date Format: m/d/yy' }).locator('td, th').nth(2).textContent(), '2009-10-03 20:21')
    await shot(page, 'data-tab-table')

    // A file without rows says so and inserts nothing.
    const again = page.waitForEvent('filechooser')
    await page.getByTestId('data-panel').getByRole('button', { name: /Import CSV/ }).click()
    await (await again).setFiles({ name: 'blank.csv', mimeType: 'text/csv', buffer: Buffer.from(';;\n') })
    await page.getByTestId('csv-info').getByText('That file has no rows to import.').waitFor()
    assert.equal(await page.locator('.ProseMirror table').count(), 1)
  })
})
