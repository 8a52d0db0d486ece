// PDF import in Chromium through the home screen, against the real backend (text recognition
// by Tesseract): PDFs written by the test and the real PDFs under tests/fixtures/import.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync, readdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { launchBrowser, repoRoot, startServer, waitFor, withPage } from './harness.mjs'
import { line, picture, rgbPicture, text, writePdf } from './pdfWriter.mjs'

const fixtures = path.join(repoRoot, 'tests/fixtures/import')

let browser
let server
before(async () => {
  browser = await launchBrowser()
  server = await startServer({})
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

const notesDir = () => path.join(server.dataDir, 'notes')
const assetFiles = (subdir) => {
  try {
    return readdirSync(path.join(notesDir(), 'assets', subdir))
  } catch {
    return []
  }
}

/**
 * Every result notice the page shows, in order. The progress card of an import comes first, so a
 * notice that repeats the text of the one before still counts as new.
 */
async function recordNotices(page) {
  await page.evaluate(() => {
    if (window.__notices) return
    window.__notices = []
    let last = null
    new MutationObserver(() => {
      const cards = [...document.querySelectorAll('[role="status"]')].map((el) => el.textContent ?? '')
      if (cards.some((text) => /^(Reading|Rendering) /.test(text))) {
        last = null
        return
      }
      const notice = cards.find((text) => /^(Imported|Import failed|Nothing could|No text)/.test(text)) ?? null
      if (notice !== null && notice !== last) window.__notices.push(notice)
      last = notice
    }).observe(document.body, { subtree: true, childList: true, characterData: true })
  })
}

/** Imports a PDF from the home screen as a person does; answers the notice and the new page. */
async function importPdf(page, file, mode = 'editable') {
  const importButton = page.getByRole('button', { name: 'Import', exact: true })
  if (!(await importButton.isVisible())) await page.goto(server.entryUrl)
  await importButton.waitFor()
  await recordNotices(page)
  const seen = await page.evaluate(() => window.__notices.length)
  const before = new Set(readdirSync(notesDir()))
  const chooser = page.waitForEvent('filechooser')
  await importButton.click()
  await (await chooser).setFiles(file)
  const dialog = page.getByTestId('pdf-import-dialog')
  await dialog.getByText('Import PDF').waitFor()
  await dialog.getByRole('button', { name: mode === 'editable' ? /Editable document/ : /Pages as images/ }).click()
  const notice = await waitFor(() => page.evaluate((n) => window.__notices[n], seen), 90000, 'the notice')
  const created = readdirSync(notesDir()).find((name) => !before.has(name) && name.endsWith('.md'))
  assert.ok(created, `no page for ${file}: ${notice}`)
  const saved = readFileSync(path.join(notesDir(), created), 'utf8')
  return { notice, body: saved.slice(saved.indexOf('\n---\n', 4) + 5).trim(), title: /\ntitle: (.*)\n/.exec(saved)?.[1] }
}

/** Writes a PDF into the server's temporary home and answers its path. */
function pdfFile(name, pages) {
  const file = path.join(server.home, name)
  writeFileSync(file, writePdf(pages))
  return file
}

test('a written PDF: title, lists, a hyphenated word and a ruled table come back as page Markdown', async () => {
  const rows = [
    ['Site', 'Visits', 'Finds'],
    ['North', '12', '30'],
    ['South', '7', '4'],
  ]
  const content =
    text(72, 720, 24, 'Field Report') +
    text(72, 690, 11, 'The survey covered the inter-') +
    text(72, 676, 11, 'national sites in one season.') +
    text(72, 640, 11, '1) First') +
    text(72, 626, 11, '2) Second') +
    text(72, 596, 11, 'a) First of the letters') +
    [560, 540, 520, 500].map((y) => line(72, y, 372, y)).join('') +
    [72, 172, 272, 372].map((x) => line(x, 560, x, 500)).join('') +
    rows.map((row, r) => row.map((cell, c) => text(78 + c * 100, 546 - r * 20, 10, cell)).join('')).join('')
  await withPage(browser, 'pdf-written', async (page) => {
    const { body, notice, title } = await importPdf(page, pdfFile('#Report$.pdf', [{ content }]))
    assert.equal(title, 'Report')
    assert.equal(notice, 'Imported 1 page into "Report"')
    assert.match(body, /^# Field Report\n\nThe survey covered the international sites in one season\.\n\n1\. First\n2\. Second\n\na\) First of the letters\n\n/)
    assert.match(body, /\| Site \| Visits \| Finds \|\n\| --- \| --- \| --- \|\n\| North \| 12 \| 30 \|\n\| South \| 7 \| 4 \|/)
  })
})

test('a logo on every page is stored once; as images, each page is one picture', async () => {
  const logo = rgbPicture(60, 30, (x, y) => (x < 30 ? [200, 40, 40] : [40, 40, 200 - y]))
  const pages = [1, 2, 3].map((n) => ({ content: picture('Logo', 72, 700, 120, 60) + text(72, 600, 11, `Page ${n} of the report.`), pictures: { Logo: logo } }))
  const file = pdfFile('logo.pdf', pages)
  await withPage(browser, 'pdf-logo', async (page) => {
    const before = assetFiles('pdf-images').length
    const editable = await importPdf(page, file)
    assert.equal(editable.notice, 'Imported 3 pages into "logo"')
    assert.equal(editable.body.match(/!\[\]\(assets\/pdf-images\//g)?.length, 1)
    assert.match(editable.body, /^!\[\]\(assets\/pdf-images\/[^ ]+\.png "160"\)\n\nPage 1 of the report\.\n\nPage 2 of the report\.\n\nPage 3 of the report\./)
    assert.equal(assetFiles('pdf-images').length, before + 1)

    const images = await importPdf(page, file, 'images')
    assert.equal(images.notice, 'Imported 3 pages into "logo"')
    assert.equal(images.body.trim().split('\n').length, 3)
    assert.match(images.body.trim(), /^(!\[\]\(assets\/pdf-pages\/[^)]+\.png\)\n?){3}$/)
  })
})

test('a scanned page is read by text recognition; a scan without words is kept as a picture of the page', async () => {
  await withPage(browser, 'pdf-scanned', async (page) => {
    await page.goto(server.entryUrl)
    // A picture of text, drawn by the browser as a scanner would see a printed page.
    const scan = await page.evaluate(() => {
      const canvas = document.createElement('canvas')
      canvas.width = 1275
      canvas.height = 1650
      const ctx = canvas.getContext('2d')
      ctx.fillStyle = '#fff'
      ctx.fillRect(0, 0, canvas.width, canvas.height)
      ctx.fillStyle = '#000'
      ctx.font = '48px serif'
      ctx.fillText('Quarterly results improved', 120, 260)
      ctx.fillText('across every northern region', 120, 340)
      const rgba = ctx.getImageData(0, 0, canvas.width, canvas.height).data
      let binary = ''
      for (let i = 0; i < rgba.length; i += 4) binary += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2])
      return btoa(binary)
    })
    const image = { width: 1275, height: 1650, rgb: Buffer.from(scan, 'base64') }
    const scanned = await importPdf(page, pdfFile('scan.pdf', [{ content: picture('Scan', 0, 0, 612, 792), pictures: { Scan: image } }]))
    assert.equal(scanned.notice, 'Imported 1 page into "scan" (1 scanned page read with OCR)')
    assert.match(scanned.body, /Quarterly results improved/)
    assert.match(scanned.body, /northern region/)
    assert.doesNotMatch(scanned.body, /!\[\]/)

    const blank = rgbPicture(200, 260, (x, y) => ((x + y) % 40 < 20 ? [235, 235, 235] : [250, 250, 250]))
    const empty = await importPdf(page, pdfFile('blank scan.pdf', [{ content: picture('Scan', 0, 0, 612, 792), pictures: { Scan: blank } }]))
    assert.equal(empty.notice, 'Imported 1 page into "blank scan"')
    assert.match(empty.body.trim(), /^!\[\]\(assets\/pdf-images\/[^ ]+\.png "816"\)$/)
  })
})

/** What each real PDF must give as editable text. */
const EXPECTED = {
  'pdf-encrypted-owner-password-only.pdf': [/pdf encryption test password: asdfzxcv/],
  'pdf-headings-lists-libreoffice.pdf': [/^# Title/, /## Heading level 2: A/, /1\. numbered list 1\n2\. numbered list 2\n- bullet list 2\.1/, /\*\*Lorem Ipsum is not simply random text\*\*/],
  'pdf-latex-figure-table-softhyphens.pdf': [/^# A Two Column Example/, /## 1 Introduction\n\nThis document shows a typical two-column/, /\| 2\.2 Lists/, /- They may be unordered bullet lists/],
  'pdf-multipage-repeated-logo.pdf': [/^\*\*TCPDF Example 055\*\*/, /The quick brown fox jumps over the lazy dog/, /page 14 \/ 14/],
  'pdf-non-latin-multilang.pdf': [/Arabic: مرحبا بالعالم/, /Russian: Привет, мир/, /Japanese: こんにちは世界/],
  'pdf-scanned-image-only.pdf': [/Happy New Year 2003!/],
  'pdf-tables-rich-cells-images.pdf': [/\| Column A \| Column B \|/, /\| • A First \| • B \*\*First\*\* \|/, /1\. Number one\n2\. Number two\n3\. Number three\n\nThis is a paragraph/],
  'pdf-tex-hyphenated-lines.pdf': [/## JavaScript Code Example/, /sed diam nonumy eirmod tempor/, /## Formula/],
  'pdf-word-various-list-table-japanese.pdf': [/\*\*Bold\*\* \*italic\*/, /1\. Number bullet 1\n2\. Number bullet 2/, /\| Row 1 Col 1 \| Row 1 Col 2 \| Row 1 Col 3 \|/, /ゾルゲと尾崎、淡々と最期/],
}

test('every real PDF imports as editable text and as page pictures', async () => {
  const files = readdirSync(fixtures).filter((name) => name.endsWith('.pdf'))
  assert.deepEqual(files.sort(), Object.keys(EXPECTED).sort())
  await withPage(browser, 'pdf-fixtures', async (page) => {
    for (const name of files) {
      const editable = await importPdf(page, path.join(fixtures, name))
      for (const pattern of EXPECTED[name]) assert.match(editable.body, pattern, `${name}: ${pattern}`)
      const pages = Number(/Imported (\d+) page/.exec(editable.notice)[1])
      const images = await importPdf(page, path.join(fixtures, name), 'images')
      assert.equal(images.body.trim().split('\n').length, pages, name)
    }
  })
})
