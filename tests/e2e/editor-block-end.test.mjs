// The caret after a picture, table, code block or rule, in Chromium: the keys that reach and
// leave it, typing, Enter, Backspace, Delete, pasting and composing there, a click right of a
// picture, the end of the page, and how it looks (tests/e2e/artifacts/editor-block-end-*.png).
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { artifactsDir, launchBrowser, pixelAt, recordCalls, startServer, waitFor, withPage } from './harness.mjs'

// A 64 × 40 PNG made of two colours.
const PNG =
  'iVBORw0KGgoAAAANSUhEUgAAAEAAAAAoCAIAAADBrGu+AAAAV0lEQVR42u3XMQ0AIAwEQMygDJmYwAcCWDFQpi4QLvnxh970aalthulrhLmtXwAAAAAAUoBXDj31AQAAAAByAEsMAAAA4B+wxAAAAAD+AUsMAAAA8CVgA1IFyh4dR6mSAAAAAElFTkSuQmCC'

const BLOCKS = [
  'Intro text',
  '',
  '![](assets/wave.png "160")',
  '',
  '| Wave | Length |',
  '| --- | --- |',
  '| Sound | 1.7 m |',
  '',
  '```',
  'let a = 1',
  '```',
  '',
  '---',
  '',
  'Last words',
].join('\n')

const PAGE_COUNT = '13 words · 55 chars'

const note = (id, title, body) => `---\nid: ${id}\ntitle: ${title}\n---\n${body}\n`

let browser
let server

before(async () => {
  browser = await launchBrowser()
  server = await startServer({
    notes: {
      // One copy for each test, since the tests' typing is saved.
      ...Object.fromEntries(['picture', 'table', 'rule', 'light', 'dark'].map((name) => [`${name}.md`, note(name, `Blocks ${name}`, BLOCKS)])),
      'ending.md': note('ending', 'Ending', 'Text above\n\n![](assets/wave.png "160")'),
    },
  })
  mkdirSync(path.join(server.dataDir, 'notes', 'assets'), { recursive: true })
  writeFileSync(path.join(server.dataDir, 'notes', 'assets', 'wave.png'), Buffer.from(PNG, 'base64'))
  mkdirSync(artifactsDir, { recursive: true })
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

const picture = (page) => page.locator('.ProseMirror [data-testid="image-node"] img')

async function openNote(page, title) {
  await page.goto(server.entryUrl)
  await page.getByTestId('note-list').getByText(title, { exact: true }).click()
  await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
  await page.waitForFunction(() => document.querySelector('.ProseMirror [data-testid="image-node"] img')?.complete)
}

/** The page's top-level blocks as short labels: "p:text", "image", "table", "code:text", "hr". */
function blocks(page) {
  return page.evaluate(() =>
    Array.from(document.querySelector('.ProseMirror').children)
      .filter((el) => !el.classList.contains('block-end-caret'))
      .map((el) => {
        if (el.classList.contains('node-image')) return 'image'
        if (el.classList.contains('tableWrapper')) return 'table'
        if (el.tagName === 'PRE') return `code:${el.textContent}`
        if (el.tagName === 'HR') return 'hr'
        return `${el.tagName.toLowerCase()}:${el.textContent}`
      }),
  )
}

/** The drawn caret's box while it shows, else null. */
function caretBox(page) {
  return page.evaluate(() => {
    const bar = document.querySelector('.ProseMirror > .block-end-caret > .block-end-caret-bar')
    if (!bar || getComputedStyle(bar).visibility === 'hidden' && !bar.getAnimations().length) return null
    const r = bar.getBoundingClientRect()
    return r.width > 0 && r.height > 0 ? { left: r.left, right: r.right, top: r.top, bottom: r.bottom } : null
  })
}

async function box(locator) {
  const b = await locator.boundingBox()
  return { left: b.x, right: b.x + b.width, top: b.y, bottom: b.y + b.height }
}

/** The caret shows right of `target`'s box, level with its bottom (or, for a thin rule, across it). */
async function assertCaretRightOf(page, target, what) {
  let last = ''
  const placed = async () => {
    const caret = await caretBox(page)
    const b = await box(target)
    if (!caret) return (last = 'no caret'), null
    last = `caret ${JSON.stringify(caret)} beside ${what} ${JSON.stringify(b)}`
    const beside = caret.left >= b.right && caret.left <= b.right + 6
    const level =
      b.bottom - b.top > caret.bottom - caret.top ? Math.abs(caret.bottom - b.bottom) <= 2 : caret.top <= b.top && caret.bottom >= b.bottom
    return beside && level ? caret : null
  }
  // The page settles (a picture's tools fold away) within a frame or two of the key.
  return waitFor(placed, 3000, `the caret after ${what}`).catch((error) => {
    throw new Error(`${error.message}: ${last}`)
  })
}

const selectedNode = (page) =>
  page.evaluate(() => {
    const el = document.querySelector('.ProseMirror .ProseMirror-selectednode')
    if (!el) return null
    if (el.classList.contains('node-image')) return 'image'
    return el.tagName.toLowerCase()
  })

test('after a picture: Right and Down rest the caret beside it, Left selects it, typing adds a paragraph, undo takes it back', async () => {
  await withPage(browser, 'block-end-picture', async (page) => {
    const saves = recordCalls(page, 'save_note')
    await openNote(page, 'Blocks picture')
    // A selected picture holds no words: the count goes from the selected word to the page's.
    const count = page.getByTestId('word-count')
    const countReads = (text) => waitFor(async () => (await count.innerText()) === text, 3000, `the count "${text}"`)
    await page.locator('.ProseMirror p').first().dblclick({ position: { x: 8, y: 8 } })
    await countReads('Selected 1 words · 5 chars')
    await picture(page).click()
    assert.equal(await selectedNode(page), 'image')
    await countReads(PAGE_COUNT)
    await page.keyboard.press('ArrowRight')
    await assertCaretRightOf(page, picture(page), 'the picture')
    assert.equal(await selectedNode(page), null)
    assert.equal(await count.innerText(), PAGE_COUNT)
    // The browser's own caret is hidden meanwhile.
    assert.equal(await page.locator('.ProseMirror').evaluate((el) => getComputedStyle(el).caretColor), 'rgba(0, 0, 0, 0)')
    await page.keyboard.press('ArrowLeft')
    assert.equal(await selectedNode(page), 'image')
    assert.equal(await caretBox(page), null)
    await page.keyboard.press('ArrowDown')
    await assertCaretRightOf(page, picture(page), 'the picture')
    await page.keyboard.press('ArrowUp')
    assert.equal(await selectedNode(page), 'image')
    await page.keyboard.press('ArrowDown')
    await waitFor(() => caretBox(page), 3000, 'the caret')
    // Moving the caret is not an edit.
    await page.waitForTimeout(1000)
    assert.equal(saves.length, 0)
    await assert.doesNotReject(page.getByTestId('save-status').getByText(/^Saved/).waitFor({ timeout: 1000 }))

    await page.keyboard.type('After the picture')
    assert.deepEqual((await blocks(page)).slice(0, 4), ['p:Intro text', 'image', 'p:After the picture', 'table'])
    assert.equal(await caretBox(page), null)
    await waitFor(() => saves.length === 1, 4000, 'the autosave of the typed text')

    await page.keyboard.press('Control+z')
    assert.deepEqual((await blocks(page)).slice(0, 3), ['p:Intro text', 'image', 'table'])
    await assertCaretRightOf(page, picture(page), 'the picture after undo')
    await page.keyboard.press('Control+Shift+z')
    assert.deepEqual((await blocks(page)).slice(0, 3), ['p:Intro text', 'image', 'p:After the picture'])
  })
})

test('after a table and a code block: Right at their end steps out, Left steps back in, Down from the last line; Enter adds a paragraph', async () => {
  await withPage(browser, 'block-end-table-code', async (page) => {
    await openNote(page, 'Blocks table')
    const table = page.locator('.ProseMirror table')
    await page.locator('.ProseMirror td').last().click()
    await page.keyboard.press('End')
    await page.keyboard.press('ArrowRight')
    await assertCaretRightOf(page, table, 'the table')
    await page.keyboard.press('ArrowLeft')
    await page.keyboard.type('!')
    assert.equal(await page.locator('.ProseMirror td').last().innerText(), '1.7 m!')
    await page.locator('.ProseMirror td').first().click()
    await page.keyboard.press('ArrowDown')
    await assertCaretRightOf(page, table, 'the table')
    await page.keyboard.press('Enter')
    await page.keyboard.type('Between')
    assert.deepEqual((await blocks(page)).slice(2, 5), ['table', 'p:Between', 'code:let a = 1'])

    const code = page.locator('.ProseMirror pre')
    await code.click()
    await page.keyboard.press('End')
    await page.keyboard.press('ArrowRight')
    await assertCaretRightOf(page, code, 'the code block')
    // Backspace selects the block; Right from the selected block comes back after it.
    await page.keyboard.press('Backspace')
    assert.equal(await selectedNode(page), 'pre')
    await page.keyboard.press('ArrowRight')
    await assertCaretRightOf(page, code, 'the code block')
    await page.keyboard.press('ArrowUp')
    await page.keyboard.type(';')
    assert.equal(await code.innerText(), 'let a = 1;')
    await page.keyboard.press('ArrowDown')
    await assertCaretRightOf(page, code, 'the code block')
    // Delete moves on, here to the rule, which it selects.
    await page.keyboard.press('Delete')
    assert.equal(await selectedNode(page), 'hr')
    assert.equal((await blocks(page)).filter((b) => b.startsWith('code:')).length, 1)
  })
})

test('after a rule: the caret sits on its line; typing and composing put the text in a new paragraph after it; pasting too', async () => {
  await withPage(browser, 'block-end-rule', async (page) => {
    await openNote(page, 'Blocks rule')
    const rule = page.locator('.ProseMirror hr')
    await rule.click()
    assert.equal(await selectedNode(page), 'hr')
    await page.keyboard.press('ArrowRight')
    await assertCaretRightOf(page, rule, 'the rule')
    await page.keyboard.type('x')
    assert.deepEqual((await blocks(page)).slice(-4), ['hr', 'p:x', 'p:Last words', 'p:'])

    // An input method composes "日本" after the rule.
    await page.keyboard.press('ArrowUp')
    assert.equal(await selectedNode(page), 'hr')
    await page.keyboard.press('ArrowRight')
    await waitFor(() => caretBox(page), 3000, 'the caret')
    const cdp = await page.context().newCDPSession(page)
    await cdp.send('Input.imeSetComposition', { text: 'に', selectionStart: 1, selectionEnd: 1 })
    await cdp.send('Input.imeSetComposition', { text: '日本', selectionStart: 2, selectionEnd: 2 })
    await cdp.send('Input.insertText', { text: '日本' })
    await waitFor(async () => (await blocks(page)).includes('p:日本'), 3000, 'the composed text')
    assert.deepEqual((await blocks(page)).slice(-5), ['hr', 'p:日本', 'p:x', 'p:Last words', 'p:'])

    // Pasted text lands after the block, in a paragraph of its own.
    await page.keyboard.press('Control+Home')
    await picture(page).click()
    await page.keyboard.press('ArrowRight')
    await waitFor(() => caretBox(page), 3000, 'the caret')
    await page.evaluate(() => {
      const data = new DataTransfer()
      data.setData('text/plain', 'Pasted words')
      document.querySelector('.ProseMirror').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }))
    })
    assert.deepEqual((await blocks(page)).slice(0, 4), ['p:Intro text', 'image', 'p:Pasted words', 'table'])
  })
})

test('a click right of a picture puts the caret there; at the end of the page Down goes to a new last line', async () => {
  await withPage(browser, 'block-end-click', async (page) => {
    await openNote(page, 'Ending')
    const b = await box(picture(page))
    await page.mouse.click(b.right + 80, (b.top + b.bottom) / 2)
    await assertCaretRightOf(page, picture(page), 'the picture')
    assert.equal(await selectedNode(page), null)
    // Backspace selects the picture; it deletes nothing.
    await page.keyboard.press('Backspace')
    assert.equal(await selectedNode(page), 'image')
    assert.deepEqual(await blocks(page), ['p:Text above', 'image', 'p:'])
    await page.keyboard.press('ArrowDown')
    await page.keyboard.press('ArrowDown')
    assert.equal(await caretBox(page), null)
    await page.keyboard.type('Closing line')
    assert.deepEqual(await blocks(page), ['p:Text above', 'image', 'p:Closing line', 'p:'])
    // A click left of the picture's right edge still selects the picture.
    await page.mouse.click(b.right - 10, (b.top + b.bottom) / 2)
    assert.equal(await selectedNode(page), 'image')
  })
})

for (const theme of ['light', 'dark']) {
  test(`the caret after a picture and after a table in ${theme} mode, and never in print`, async () => {
    await withPage(
      browser,
      `block-end-${theme}`,
      async (page) => {
        // The page takes its preferences from the settings file at start.
        assert.equal((await server.call('save_preferences', { prefs: { 'vederuzo:themeMode': theme } })).status, 200)
        await openNote(page, `Blocks ${theme}`)
        assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), theme === 'dark')
        await picture(page).click()
        await page.keyboard.press('ArrowRight')
        const caret = await assertCaretRightOf(page, picture(page), 'the picture')
        // Held in the shown phase of its blink, the bar stands out from the page in either theme.
        await page.locator('.block-end-caret-bar').evaluate((el) => el.getAnimations().forEach((a) => (a.pause(), (a.currentTime = 0))))
        const y = Math.round((caret.top + caret.bottom) / 2)
        const brightness = async (x) => (await pixelAt(page, x, y)).reduce((a, b) => a + b) / 3
        const bar = await brightness(Math.floor(caret.left) + 1)
        const surface = await brightness(Math.round(caret.right) + 20)
        assert.ok(theme === 'light' ? bar < 80 && surface > 200 : bar > 180 && surface < 80, `caret ${bar} on page ${surface}`)
        const clip = { x: 30, y: caret.top - 140, width: 400, height: 190 }
        await page.screenshot({ path: path.join(artifactsDir, `editor-block-end-${theme}-picture.png`), clip })
        await page.emulateMedia({ media: 'print' })
        assert.equal(await page.locator('.block-end-caret').evaluate((el) => getComputedStyle(el).display), 'none')
        await page.emulateMedia({ media: 'screen' })

        await page.locator('.ProseMirror td').last().click()
        await page.keyboard.press('End')
        await page.keyboard.press('ArrowRight')
        const atTable = await assertCaretRightOf(page, page.locator('.ProseMirror table'), 'the table')
        await page.locator('.block-end-caret-bar').evaluate((el) => el.getAnimations().forEach((a) => (a.pause(), (a.currentTime = 0))))
        await page.screenshot({ path: path.join(artifactsDir, `editor-block-end-${theme}-table.png`), clip: { x: 30, y: atTable.top - 110, width: 400, height: 150 } })
      },
      { context: { colorScheme: theme } },
    )
  })
}
