// Importing files as a person does: the home screen's Import button makes a new page of a
// document, and a spreadsheet dropped on a page becomes a table there.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { existsSync, readFileSync, readdirSync } from 'node:fs'
import path from 'node:path'
import { launchBrowser, repoRoot, startServer, waitFor, withPage } from './harness.mjs'

const fixtures = path.join(repoRoot, 'tests/fixtures/import')
const note = (id, title, body) => `---\nid: ${id}\ntitle: ${title}\nupdatedAt: 2025-03-01T09:30:05Z\n---\n${body}\n`

let browser
let server
before(async () => {
  browser = await launchBrowser()
  server = await startServer({ notes: { 'sheet.md': note('sheet', 'Budget', 'First paragraph\nSecond paragraph') } })
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

const notesDir = () => path.join(server.dataDir, 'notes')
const noteFiles = () => readdirSync(notesDir()).filter((name) => name.endsWith('.md'))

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
