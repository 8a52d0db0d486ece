// Writing in the editor as in other editors: "[ ] " makes a task, text typed after a link stays
// outside it, the title stays the largest text, menus draw their icons, coloured text stays
// readable on the dark page, and "/image" offers the uploaded pictures first.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { launchBrowser, startServer, waitFor, withPage } from './harness.mjs'

const note = (id, title, body, extra = '') => `---\nid: ${id}\ntitle: ${title}\n${extra}updatedAt: 2025-03-01T09:30:05Z\n---\n${body}\n`
// A 64 × 40 PNG made of two colours.
const PNG =
  'iVBORw0KGgoAAAANSUhEUgAAAEAAAAAoCAIAAADBrGu+AAAAV0lEQVR42u3XMQ0AIAwEQMygDJmYwAcCWDFQpi4QLvnxh970aalthulrhLmtXwAAAAAAUoBXDj31AQAAAAByAEsMAAAA4B+wxAAAAAD+AUsMAAAA8CVgA1IFyh4dR6mSAAAAAElFTkSuQmCC'

let browser
let server

before(async () => {
  browser = await launchBrowser()
  server = await startServer({
    notes: {
      'linked.md': note('linked', 'Linked page', 'Read [the textbook](https://example.com)'),
      'headed.md': note('headed', 'Headed page', '# A first-level heading\n\n## A second one\n\nText.'),
      'coloured.md': note('coloured', 'Coloured page', '<span style="color: #dc2626">Red words</span> and <span style="color: #111827">black words</span>'),
      'book.md': note('book', 'Geology', '', 'kind: folder\n'),
    },
  })
  const assets = path.join(server.dataDir, 'notes', 'assets')
  mkdirSync(assets, { recursive: true })
  writeFileSync(path.join(assets, 'uploaded.png'), Buffer.from(PNG, 'base64'))
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

const editorShown = (page) => page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()

async function openNote(page, title) {
  await page.goto(server.entryUrl)
  await page.getByTestId('note-list').getByText(title, { exact: true }).click()
  await editorShown(page)
}

/** A new page with a title, the caret in its text. */
async function newPage(page, title) {
  await page.goto(server.entryUrl)
  await page.getByRole('button', { name: 'New note' }).click()
  await editorShown(page)
  await page.keyboard.type(title)
  await page.keyboard.press('Shift+Enter')
}

const storedBody = async (title) => {
  const id = (await server.call('list_notes')).body.find((n) => n.title === title)?.id
  return id ? (await server.call('get_note', { id })).body.body : ''
}

test('"- [ ] ", "[x] " and "[ ] " at the start of a list item or paragraph make task items', async () => {
  await withPage(browser, 'writing-tasks', async (page) => {
    await newPage(page, 'Tasks page')
    await page.keyboard.type('- [ ] Buy milk')
    await page.keyboard.press('Enter')
    await page.keyboard.press('Enter')
    await page.keyboard.type('[x] Done already')
    await page.keyboard.press('Enter')
    await page.keyboard.press('Enter')
    // The second item of a numbered list: the first stays numbered, the second is a task.
    await page.keyboard.type('1. Numbered')
    await page.keyboard.press('Enter')
    await page.keyboard.type('[X] Ticked')
    const items = page.locator('.ProseMirror ul[data-type="taskList"] > li')
    assert.deepEqual(await items.locator('> div').allInnerTexts(), ['Buy milk', 'Done already', 'Ticked'])
    assert.deepEqual(await items.evaluateAll((els) => els.map((el) => el.getAttribute('data-checked'))), ['false', 'true', 'true'])
    assert.equal(await page.locator('.ProseMirror ol > li').count(), 1)
    await waitFor(async () => /Ticked/.test(await storedBody('Tasks page')), 5000, 'the save')
    const body = await storedBody('Tasks page')
    assert.match(body, /^- \[ \] Buy milk$/m)
    assert.match(body, /^[-*] \[x\] Done already$/m)
    assert.match(body, /^- \[x\] Ticked$/m)
    assert.doesNotMatch(body, /\\\[/)
  })
})

test('a full stop typed right after a link stays outside it', async () => {
  await withPage(browser, 'writing-link-end', async (page) => {
    await openNote(page, 'Linked page')
    await page.locator('.ProseMirror a').click()
    await page.keyboard.press('End')
    await page.keyboard.type('. More')
    assert.equal(await page.locator('.ProseMirror a').innerText(), 'the textbook')
    await waitFor(async () => /More/.test(await storedBody('Linked page')), 5000, 'the save')
    assert.equal(await storedBody('Linked page'), 'Read [the textbook](https://example.com). More')

    // A page link from the "[[" menu ends where it was chosen too.
    await page.keyboard.press('Enter')
    await page.keyboard.type('[[Geol')
    await page.getByTestId('page-link-row').first().waitFor()
    await page.keyboard.press('Enter')
    await page.keyboard.press('Backspace')
    await page.keyboard.type('.')
    assert.equal(await page.locator('.ProseMirror a').nth(1).innerText(), 'Geology')
  })
})

test('the title stays the largest text of the page', async () => {
  await withPage(browser, 'writing-heading-size', async (page) => {
    await openNote(page, 'Headed page')
    const sizes = await page.evaluate(() => {
      const size = (el) => parseFloat(getComputedStyle(el).fontSize)
      return {
        title: size(document.querySelector('[data-testid="title-input"]')),
        headings: [...document.querySelectorAll('.ProseMirror h1, .ProseMirror h2')].map(size),
      }
    })
    assert.equal(sizes.headings.length, 2)
    for (const heading of sizes.headings) assert.ok(heading < sizes.title, `${heading}px heading against a ${sizes.title}px title`)
  })
})

test('the menus draw their icons instead of characters the fonts may lack', async () => {
  await withPage(browser, 'writing-icons', async (page) => {
    await newPage(page, 'Icons page')
    await page.keyboard.type('[[')
    const notebookRow = page.getByTestId('page-link-row').filter({ hasText: 'Geology' })
    await notebookRow.waitFor()
    assert.equal(await notebookRow.getByTestId('page-link-icon').locator('svg').count(), 1)
    assert.doesNotMatch(await notebookRow.innerText(), /[\u{1F000}-\u{1FAFF}\u29C9]/u)
    await page.keyboard.press('Escape')
    await page.keyboard.press('Backspace')
    await page.keyboard.press('Backspace')
    await page.keyboard.type('/')
    const menu = page.getByTestId('slash-menu')
    await menu.waitFor()
    for (const id of ['image', 'diagram']) assert.equal(await menu.getByTestId(`slash-${id}`).locator('svg').count(), 1, id)
    assert.doesNotMatch(await menu.innerText(), /[\u{1F000}-\u{1FAFF}\u29C9]/u)
  })
})

test('coloured text too dark for the dark page is drawn lighter there, and stored as chosen', async () => {
  for (const theme of ['light', 'dark']) {
    await withPage(
      browser,
      `writing-colour-${theme}`,
      async (page) => {
        assert.equal((await server.call('save_preferences', { prefs: { 'vederuzo:themeMode': theme } })).status, 200)
        await openNote(page, 'Coloured page')
        const contrasts = await page.evaluate(() => {
          const rgb = (text) => text.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number)
          const lum = ([r, g, b]) => {
            const c = (v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4)
            return 0.2126 * c(r) + 0.7152 * c(g) + 0.0722 * c(b)
          }
          const ratio = (a, b) => {
            const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x)
            return (hi + 0.05) / (lo + 0.05)
          }
          let surface = document.querySelector('.ProseMirror')
          let bg = getComputedStyle(surface).backgroundColor
          while (surface && /rgba\(0, 0, 0, 0\)|transparent/.test(bg)) {
            surface = surface.parentElement
            bg = surface ? getComputedStyle(surface).backgroundColor : 'rgb(255, 255, 255)'
          }
          return [...document.querySelectorAll('.ProseMirror span[style*="color"]')].map((span) => ({
            colour: getComputedStyle(span).color,
            ratio: ratio(rgb(getComputedStyle(span).color), rgb(bg)),
          }))
        })
        assert.equal(contrasts.length, 2)
        if (theme === 'light') assert.equal(contrasts[0].colour, 'rgb(220, 38, 38)')
        else for (const { colour, ratio } of contrasts) assert.ok(ratio >= 4.5, `${colour} reaches only ${ratio.toFixed(2)}:1`)
      },
      { context: { colorScheme: theme } },
    )
  }
  assert.match(await storedBody('Coloured page'), /color: #dc2626/)
  await server.call('save_preferences', { prefs: { 'vederuzo:themeMode': 'light' } })
})

test('"/image" opens the gallery of uploaded pictures, which also offers a file', async () => {
  await withPage(browser, 'writing-image-gallery', async (page) => {
    let chooserOpened = false
    page.on('filechooser', () => (chooserOpened = true))
    await newPage(page, 'Gallery page')
    await page.keyboard.type('/image')
    await page.getByTestId('slash-image').waitFor()
    await page.keyboard.press('Enter')
    const gallery = page.getByTestId('gallery-picker')
    await gallery.getByText('Choose an uploaded image').waitFor()
    await gallery.getByRole('button', { name: 'Pick a file…' }).waitFor()
    await gallery.getByRole('button', { name: 'uploaded.png' }).click()
    await gallery.waitFor({ state: 'detached' })
    await page.locator('.ProseMirror [data-testid="image-node"] img').waitFor()
    assert.equal(chooserOpened, false)
    await waitFor(async () => /assets\/uploaded\.png/.test(await storedBody('Gallery page')), 5000, 'the save')
  })
})
