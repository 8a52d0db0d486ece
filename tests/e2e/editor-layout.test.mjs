// The editor in narrow windows and its floating bars: the header, the toolbar and the dialogs
// stay on one line at 700 px and usable at 480 px (screenshots in artifacts/layout-*.png, light
// and dark), and the table bar and the picture tools float beside their block.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { artifactsDir, launchBrowser, startServer, withPage } from './harness.mjs'

const note = (id, title, body, extra = '') => `---\nid: ${id}\ntitle: ${title}\n${extra}updatedAt: 2025-03-01T09:30:05Z\n---\n${body}\n`
// A 64 × 40 PNG made of two colours.
const PNG =
  'iVBORw0KGgoAAAANSUhEUgAAAEAAAAAoCAIAAADBrGu+AAAAV0lEQVR42u3XMQ0AIAwEQMygDJmYwAcCWDFQpi4QLvnxh970aalthulrhLmtXwAAAAAAUoBXDj31AQAAAAByAEsMAAAA4B+wxAAAAAD+AUsMAAAA8CVgA1IFyh4dR6mSAAAAAElFTkSuQmCC'
const filler = (n) => Array.from({ length: n }, (_, i) => `Line ${i + 1} of the text around the blocks.`).join('\n\n')
const table = (rows, value = (i) => String(i)) =>
  ['| Name | Value |', '| --- | --- |', ...Array.from({ length: rows }, (_, i) => `| row ${i + 1} | ${value(i)} |`)].join('\n')
const long = () => 'a cell long enough to spread the table over the whole width of the page '.repeat(2)

let browser
let server

before(async () => {
  browser = await launchBrowser()
  server = await startServer({
    notes: {
      'narrow.md': note('narrow', 'A page with a rather long title for a narrow window', `First line\n\n${table(2)}\n`, 'subject: Physics\ntags: [exam, waves]\n'),
      'far.md': note('far', 'Far table', `${filler(30)}\n\n${table(3, long)}\n\n${filler(10)}`),
      'tall.md': note('tall', 'Tall table', `${filler(3)}\n\n${table(40, long)}\n\n${filler(3)}`),
      'signed.md': note('signed', 'Signed page', `${filler(2)}\n\n![](assets/signature-test.png "64|0|260|90")\n\n${filler(12)}`),
    },
  })
  const assets = path.join(server.dataDir, 'notes', 'assets')
  mkdirSync(assets, { recursive: true })
  writeFileSync(path.join(assets, 'signature-test.png'), Buffer.from(PNG, 'base64'))
  mkdirSync(artifactsDir, { recursive: true })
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

/** Rows of an element's visible children: how many distinct lines they sit on. */
const lineCount = (locator) =>
  locator.evaluate((el) => {
    const middles = [...el.querySelectorAll(':scope > *, :scope > * > *')]
      .filter((child) => child.getClientRects().length && getComputedStyle(child).position !== 'absolute')
      .map((child) => {
        const box = child.getBoundingClientRect()
        return Math.round((box.top + box.bottom) / 2 / 8)
      })
    return new Set(middles).size
  })

/** Labels of the buttons in `locator` with a piece of text that runs over more than one line. */
const wrappedButtons = (locator) =>
  locator.evaluate((el) =>
    [...el.querySelectorAll('button')]
      .filter((button) => {
        const texts = document.createTreeWalker(button, NodeFilter.SHOW_TEXT)
        for (let node = texts.nextNode(); node; node = texts.nextNode()) {
          const range = document.createRange()
          range.selectNodeContents(node)
          if (new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size > 1) return true
        }
        return false
      })
      .map((button) => button.innerText),
  )

const fitsWindow = (page) => page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth)

for (const theme of ['light', 'dark']) {
  for (const width of [700, 480]) {
    test(`at ${width} px (${theme}) the header, the toolbar and the dialogs each stay on one line`, async () => {
      await withPage(
        browser,
        `layout-${theme}-${width}`,
        async (page) => {
          const shot = (name) => page.screenshot({ path: path.join(artifactsDir, `layout-${name}-${theme}-${width}.png`) })
          assert.equal((await server.call('save_preferences', { prefs: { 'vederuzo:themeMode': theme, 'vederuzo:homeFolders': 'on' } })).status, 200)
          await page.goto(server.entryUrl)
          // The home screen's header: one line, every button in view, nothing scrolling sideways.
          const homeHeader = page.getByTestId('home').locator('header')
          await homeHeader.getByRole('button', { name: 'New NB' }).waitFor()
          assert.equal(await lineCount(homeHeader), 1)
          assert.deepEqual(await wrappedButtons(homeHeader), [])
          assert.equal(await fitsWindow(page), true)
          await page.getByRole('button', { name: 'New NB' }).click()
          const notebook = page.getByTestId('notebook-dialog')
          await notebook.waitFor()
          assert.deepEqual(await wrappedButtons(notebook), [])
          assert.equal(await lineCount(page.getByTestId('dialog-footer')), 1)
          await shot('notebook-dialog')
          await page.keyboard.press('Escape')
          await server.call('save_preferences', { prefs: { 'vederuzo:homeFolders': 'off' } })

          await openNote(page, 'A page with a rather long title for a narrow window')
          const header = page.getByTestId('editor-header')
          assert.equal(await lineCount(header), 1)
          assert.deepEqual(await wrappedButtons(header), [])
          assert.ok((await header.boundingBox()).height <= 50)
          const toolbar = page.getByTestId('toolbar')
          assert.equal(await lineCount(toolbar), 1)
          assert.ok((await toolbar.boundingBox()).height <= 44)
          assert.equal(await fitsWindow(page), true)
          await shot('editor')
          // What does not fit is one click away.
          await page.getByTestId('toolbar-more').click()
          await page.getByTestId('toolbar-more-menu').getByRole('button', { name: 'Find' }).waitFor()
          await shot('toolbar-more')
          await page.keyboard.press('Escape')
          await page.getByTestId('toolbar-more-menu').waitFor({ state: 'detached' })

          await page.locator('.ProseMirror td').first().click()
          await page.getByTestId('table-toolbar').waitFor()
          await shot('table-bar')

          // The delete confirmation and the unsaved-changes dialog.
          await page.getByTestId('delete-button').click()
          const confirm = page.getByTestId('dialog')
          await confirm.waitFor()
          assert.deepEqual(await wrappedButtons(confirm), [])
          await shot('delete-dialog')
          await page.keyboard.press('Escape')
          await page.getByTestId('title-input').fill('')
          await page.locator('.ProseMirror > p').last().click()
          await page.keyboard.type('x')
          await page.getByRole('button', { name: 'Back' }).click()
          const unsaved = page.getByTestId('unsaved-dialog')
          await unsaved.waitFor()
          assert.deepEqual(await wrappedButtons(unsaved), [])
          assert.equal(await lineCount(unsaved.getByTestId('dialog-footer')), 1)
          assert.equal(await fitsWindow(page), true)
          await shot('unsaved-dialog')
          await unsaved.getByRole('button', { name: 'Discard changes' }).click()
          await page.getByTestId('note-list').waitFor()
        },
        { context: { viewport: { width, height: 640 }, colorScheme: theme } },
      )
    })
  }
}

/** The boxes of the table bar and of the table holding the caret, once a scroll has been answered. */
const barAndTable = (page) =>
  page.evaluate(async () => {
    for (let i = 0; i < 2; i++) await new Promise(requestAnimationFrame)
    const box = (el) => {
      const r = el.getBoundingClientRect()
      return { top: r.top, bottom: r.bottom, left: r.left, right: r.right }
    }
    return {
      bar: box(document.querySelector('[data-testid="table-toolbar"]')),
      table: box(document.querySelector('.ProseMirror table')),
      scroller: box(document.querySelector('[data-testid="editor-scroll"]')),
    }
  })

test('the table bar floats beside a narrow table, just above a wide one, follows it while scrolling, and goes below when there is no room', async () => {
  await withPage(browser, 'layout-table-bar', async (page) => {
    // Beside a narrow table's top: the heading above stays clear.
    await openNote(page, 'A page with a rather long title for a narrow window')
    await page.locator('.ProseMirror td').first().click()
    await page.getByTestId('table-toolbar').waitFor()
    let at = await barAndTable(page)
    assert.ok(at.bar.left >= at.table.right && Math.abs(at.bar.top - at.table.top) < 2, `bar ${JSON.stringify(at.bar)} table ${JSON.stringify(at.table)}`)

    await openNote(page, 'Far table')
    await page.locator('.ProseMirror td').nth(2).click()
    await page.getByTestId('table-toolbar').waitFor()
    at = await barAndTable(page)
    assert.ok(at.bar.bottom <= at.table.top && at.table.top - at.bar.bottom < 16, `bar ${JSON.stringify(at.bar)} table ${JSON.stringify(at.table)}`)
    assert.ok(at.bar.top >= at.scroller.top && at.bar.bottom <= at.scroller.bottom, 'the bar is in sight')
    const offset = at.table.top - at.bar.top

    await page.getByTestId('editor-scroll').evaluate((el) => (el.scrollTop += 40))
    at = await barAndTable(page)
    assert.ok(Math.abs(at.table.top - at.bar.top - offset) < 1, 'the bar moved with the table')

    // The table's top right under the top edge: no room above, so the bar goes below it.
    await page.getByTestId('editor-scroll').evaluate((el, table) => (el.scrollTop += table.top - el.getBoundingClientRect().top - 10), at.table)
    at = await barAndTable(page)
    assert.ok(at.bar.top >= at.table.bottom && at.bar.top - at.table.bottom < 16, `bar ${JSON.stringify(at.bar)} table ${JSON.stringify(at.table)}`)
  })
})

test('a table taller than the window keeps its bar in sight, off the line being edited', async () => {
  await withPage(browser, 'layout-tall-table', async (page) => {
    await openNote(page, 'Tall table')
    const cell = page.locator('.ProseMirror td').nth(40)
    await cell.click()
    await page.getByTestId('table-toolbar').waitFor()
    const scroller = page.getByTestId('editor-scroll')
    for (const where of ['top', 'bottom']) {
      // Scroll so that the caret's line sits near the top, then near the bottom, of the view.
      await scroller.evaluate((el, where) => {
        const cellBox = document.querySelectorAll('.ProseMirror td')[40].getBoundingClientRect()
        const view = el.getBoundingClientRect()
        el.scrollTop += where === 'top' ? cellBox.top - view.top - 8 : cellBox.bottom - view.bottom + 8
      }, where)
      const at = await barAndTable(page)
      const caret = await cell.boundingBox()
      assert.ok(at.bar.top >= at.scroller.top && at.bar.bottom <= at.scroller.bottom, `${where}: the bar is in sight`)
      const apart = at.bar.bottom <= caret.y || at.bar.top >= caret.y + caret.height || at.bar.right <= caret.x || at.bar.left >= caret.x + caret.width
      assert.ok(apart, `${where}: the bar covers the caret's line`)
    }
  })
})

test('the picture tools stay next to a signature that was moved over the page', async () => {
  await withPage(browser, 'layout-picture-tools', async (page) => {
    await openNote(page, 'Signed page')
    const img = page.locator('.ProseMirror [data-testid="image-node"] img')
    await page.waitForFunction(() => document.querySelector('[data-testid="image-node"] img')?.complete)
    await img.click()
    const tools = page.getByTestId('image-tools')
    await tools.waitFor()
    await page.waitForTimeout(100)
    const picture = await img.boundingBox()
    const box = await tools.boundingBox()
    assert.ok(box.y >= picture.y + picture.height && box.y - (picture.y + picture.height) < 16, `tools ${JSON.stringify(box)} picture ${JSON.stringify(picture)}`)
    assert.ok(Math.abs(box.x - picture.x) < 16, 'the tools start under the picture')
    await page.screenshot({ path: path.join(artifactsDir, 'layout-picture-tools.png') })
  })
})
