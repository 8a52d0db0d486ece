// Screenshots of the editor for looking at (tests/e2e/artifacts/editor-*.png): light and dark,
// the toolbar, the slash menu, a table and a picture being resized.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync } from 'node:fs'
import path from 'node:path'
import { artifactsDir, launchBrowser, startServer, withPage } from './harness.mjs'

// A 64 × 40 PNG made of two colours, stored as the page's picture.
const PNG =
  'iVBORw0KGgoAAAANSUhEUgAAAEAAAAAoCAIAAADBrGu+AAAAV0lEQVR42u3XMQ0AIAwEQMygDJmYwAcCWDFQpi4QLvnxh970aalthulrhLmtXwAAAAAAUoBXDj31AQAAAAByAEsMAAAA4B+wxAAAAAD+AUsMAAAA8CVgA1IFyh4dR6mSAAAAAElFTkSuQmCC'

const BODY = [
  'A page about **waves**, with *italic*, <u>underlined</u>, ~~struck~~ and `inline code` text, a [web link](https://example.com) and a <mark data-color="#bbf7d0" style="background-color: #bbf7d0; color: inherit">highlight</mark>.',
  '',
  '## Measurements',
  '',
  '| Wave | Length | Speed |',
  '| --- | --- | --- |',
  '| Sound | 1.7 m | 343 m/s |',
  '| Light | 500 nm | 3e8 m/s |',
  '',
  '- [ ] Check the units',
  '- [x] Draw the diagram',
  '',
  '> Quoted remark from the lecture.',
  '',
  '```python',
  'def speed(f, wavelength):',
  '    return f * wavelength',
  '```',
  '',
  '![](assets/wave.png "160")',
].join('\n')

let browser
let server

before(async () => {
  browser = await launchBrowser()
  server = await startServer({
    notes: { 'waves.md': `---\nid: waves\ntitle: Waves\nsubject: Physics\ntags: [exam]\n---\n${BODY}\n` },
  })
  const assets = path.join(server.dataDir, 'notes', 'assets')
  mkdirSync(assets, { recursive: true })
  const { writeFileSync } = await import('node:fs')
  writeFileSync(path.join(assets, 'wave.png'), Buffer.from(PNG, 'base64'))
  mkdirSync(artifactsDir, { recursive: true })
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

const shot = (page, name) => page.screenshot({ path: path.join(artifactsDir, `editor-${name}.png`) })

for (const theme of ['light', 'dark']) {
  test(`the editor in ${theme} mode: toolbar, table, slash menu and a picture being resized`, async () => {
    await withPage(
      browser,
      `editor-${theme}`,
      async (page) => {
        // The page takes its preferences from the settings file at start.
        assert.equal((await server.call('save_preferences', { prefs: { 'vederuzo:themeMode': theme } })).status, 200)
        await page.goto(server.entryUrl)
        assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), theme === 'dark')
        await page.getByTestId('note-list').getByText('Waves').click()
        await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
        await page.getByTestId('toolbar').waitFor()
        const img = page.locator('[data-testid="image-node"] img')
        await img.waitFor()
        await page.waitForFunction(() => document.querySelector('[data-testid="image-node"] img')?.complete)
        assert.equal(await page.locator('.ProseMirror table tr').count(), 3)
        await shot(page, `${theme}`)

        // The table bar floats: the page does not move under the pointer when it shows.
        const tableTop = async () => (await page.locator('.ProseMirror table').boundingBox()).y
        const before = await tableTop()
        await page.locator('.ProseMirror td').first().click()
        await page.getByTestId('table-toolbar').waitFor()
        assert.equal(await tableTop(), before)
        await shot(page, `${theme}-table`)

        await page.locator('.ProseMirror h2').click()
        await page.keyboard.press('End')
        await page.keyboard.press('Enter')
        await page.keyboard.type('/')
        await page.getByTestId('slash-menu').waitFor()
        await shot(page, `${theme}-slash-menu`)
        await page.keyboard.press('Escape')

        // The picture's tools float too: the line after it stays where it was below it.
        const lastLineTop = () =>
          page.evaluate(() => {
            const top = (selector) => document.querySelector(selector).getBoundingClientRect().top
            return top('.ProseMirror > p:last-child') - top('.ProseMirror [data-testid="image-node"] img')
          })
        const lineBefore = await lastLineTop()
        await img.click()
        const handle = page.getByTestId('resize-se')
        await handle.waitFor()
        assert.equal(await lastLineTop(), lineBefore)
        const box = await handle.boundingBox()
        await page.mouse.move(box.x + 5, box.y + 5)
        await page.mouse.down()
        await page.mouse.move(box.x + 125, box.y + 60, { steps: 5 })
        await page.getByTestId('resize-size').waitFor()
        await img.scrollIntoViewIfNeeded()
        await shot(page, `${theme}-image-resize`)
        await page.mouse.up()
        await page.waitForFunction(() => document.querySelector('[data-testid="image-node"] img')?.style.width === '280px')
      },
      { context: { colorScheme: theme } },
    )
  })
}
