// The note editor in Chromium: loading, saving, leaving, links, pasting and exports, as a
// person uses them.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync, readFileSync, readdirSync, existsSync } from 'node:fs'
import path from 'node:path'
import { artifactsDir, launchBrowser, startServer, waitFor, withPage } from './harness.mjs'

const note = (id, title, body, extra = '') => `---\nid: ${id}\ntitle: ${title}\n${extra}updatedAt: 2025-03-01T09:30:05Z\n---\n${body}\n`
const longBody = Array.from({ length: 400 }, (_, i) => `Paragraph ${i} ${'lorem ipsum dolor sit amet '.repeat(3)}`).join('\n\n')

let browser
let server

before(async () => {
  browser = await launchBrowser()
  server = await startServer({
    notes: {
      'target.md': note('target', 'Target page', 'I am the target.'),
      'linker.md': note('linker', 'Linker', 'Go to [Target page](duzarer://target) now.'),
      'clean.md': note('clean', 'Clean page', 'Nothing to change here.'),
      'long.md': note('long', 'Long page', longBody),
      'nb.md': note('nb', 'Notebook', '', 'kind: folder\n'),
      'inbook.md': note('inbook', 'Inside', 'Page text.', 'subject: Stray\ntags: [x]\nfolder: nb\n'),
      'code.md': note('code', 'Code page', 'Intro line\nSecond line\n\n```\nlet a = 1\n```\n\nAfter the code'),
    },
  })
  mkdirSync(path.join(server.home, 'Downloads'), { recursive: true })
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

/** Every command the page sends, with the time it was sent. */
function trackCommands(page) {
  const calls = []
  const start = Date.now()
  page.on('request', (request) => {
    const match = /\/ipc\/([a-z_]+)$/.exec(request.url())
    if (match) calls.push({ command: match[1], at: Date.now() - start, body: request.postDataJSON() })
  })
  return {
    calls,
    of: (command) => calls.filter((c) => c.command === command),
  }
}

const body = (page) => page.locator('.ProseMirror')

async function openNew(page) {
  await page.goto(server.entryUrl)
  await page.getByRole('button', { name: 'New note' }).click()
  await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
}

async function openNote(page, title) {
  await page.goto(server.entryUrl)
  await page.getByTestId('note-list').getByText(title, { exact: true }).click()
  await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
}

const noteFile = (id) => readFileSync(path.join(server.dataDir, 'notes', `${id}.md`), 'utf8')

test('a new page with a blank title never autosaves; leaving asks, and says a title is needed', async () => {
  await withPage(browser, 'blank-title', async (page) => {
    const track = trackCommands(page)
    await openNew(page)
    await body(page).click()
    await page.keyboard.type('Some text without a title')
    await page.getByTestId('save-status').getByText('Unsaved changes').waitFor()
    await page.waitForTimeout(1200)
    assert.equal(track.of('save_note').length, 0)
    await page.getByRole('button', { name: 'Back' }).click()
    const dialog = page.getByTestId('unsaved-dialog')
    await dialog.getByText('Add a title before you can save.').waitFor()
    assert.equal(await dialog.getByRole('button', { name: 'Save changes' }).isDisabled(), true)
    await page.keyboard.press('Escape')
    await dialog.waitFor({ state: 'detached' })
    assert.equal(track.of('save_note').length, 0)
  })
})

test('continuous typing saves once, 800 ms after the last key; what was typed survives a reload byte for byte', async () => {
  await withPage(browser, 'autosave', async (page) => {
    const track = trackCommands(page)
    await openNew(page)
    await page.getByTestId('title-input').fill('Typed page')
    await page.getByTestId('title-input').press('Shift+Enter')
    // Typing in bursts closer together than 800 ms for about 2.5 s.
    const typedAt = []
    const lines = ['First line with 2*3 and a_b', 'Second: x < 4 & [y] ~z~ `q', '    indented?']
    for (const [i, line] of lines.entries()) {
      for (const word of line.split(/(?<= )/)) {
        await page.keyboard.type(word)
        typedAt.push(Date.now())
        await page.waitForTimeout(60)
      }
      if (i < lines.length - 1) await page.keyboard.press('Enter')
    }
    const lastKey = Date.now()
    assert.equal(track.of('save_note').length, 0, 'no save while typing')
    await waitFor(() => track.of('save_note').length === 1, 4000, 'the autosave')
    await page.getByTestId('save-status').getByText(/^Saved/).waitFor()
    const save = track.of('save_note')[0]
    assert.equal(save.body.input.title, 'Typed page')
    await page.waitForTimeout(1000)
    assert.equal(track.of('save_note').length, 1, 'exactly one save')
    assert.ok(Date.now() - lastKey >= 800)

    const id = (await server.call('list_notes')).body.find((n) => n.title === 'Typed page').id
    const before = noteFile(id)
    const saved = (await server.call('get_note', { id })).body.body
    assert.equal(saved, save.body.input.body)

    await page.reload()
    await page.getByTestId('note-list').getByText('Typed page').click()
    await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
    const paragraphs = await body(page).locator('> p').allInnerTexts()
    assert.deepEqual(paragraphs.slice(0, lines.length), lines)
    // Reopening and leaving changes nothing in the file but the remembered caret.
    await page.getByRole('button', { name: 'Back' }).click()
    await page.getByTestId('note-list').waitFor()
    await page.waitForTimeout(300)
    assert.equal(track.of('save_note').length, 1)
    const after = noteFile(id)
    const withoutCaret = (text) => text.replace(/cursor: .*\n/, '')
    assert.equal(withoutCaret(after), withoutCaret(before))
    assert.equal(after.slice(after.indexOf('\n---\n')), before.slice(before.indexOf('\n---\n')))
  })
})

test('a save asked for during a save gives exactly one more "save_note", with the latest text', async () => {
  await withPage(browser, 'queued-save', async (page) => {
    const track = trackCommands(page)
    let delayFirst = true
    await page.route('**/ipc/save_note', async (route) => {
      if (delayFirst) {
        delayFirst = false
        await new Promise((r) => setTimeout(r, 1500))
      }
      await route.continue()
    })
    await openNew(page)
    await page.getByTestId('title-input').fill('Queued')
    await page.getByTestId('title-input').press('Shift+Enter')
    await page.keyboard.type('one')
    await page.keyboard.press('Control+s')
    await waitFor(() => track.of('save_note').length === 1, 2000, 'the first save')
    await page.keyboard.type(' two')
    await page.keyboard.press('Control+s')
    await page.keyboard.type(' three')
    await page.keyboard.press('Control+s')
    await waitFor(() => track.of('save_note').length === 2, 5000, 'the follow-up save')
    await page.getByText('✓ Changes saved').waitFor()
    await page.waitForTimeout(1200)
    const saves = track.of('save_note')
    assert.equal(saves.length, 2)
    assert.equal(saves[0].body.input.body, 'one')
    assert.equal(saves[1].body.input.body, 'one two three')
    assert.equal(saves[1].body.input.id, (await server.call('list_notes')).body.find((n) => n.title === 'Queued').id)
  })
})

test('wrap on a clean page sends "set_view_state" only; on a dirty page it rides with the next save', async () => {
  await withPage(browser, 'view-state', async (page) => {
    const track = trackCommands(page)
    await openNote(page, 'Clean page')
    const wrapped = (await page.getByTestId('wrap-toggle').getAttribute('aria-pressed')) === 'true'
    await page.getByTestId('wrap-toggle').click()
    await waitFor(() => track.of('set_view_state').length === 1, 2000, 'set_view_state')
    assert.equal(track.of('set_view_state')[0].body.wrap, !wrapped)
    await page.waitForTimeout(900)
    assert.equal(track.of('save_note').length, 0)

    await body(page).click()
    await page.keyboard.press('End')
    await page.keyboard.type('!')
    await page.getByTestId('wrap-toggle').click()
    await waitFor(() => track.of('save_note').length === 1, 3000, 'the autosave')
    assert.equal(track.of('set_view_state').length, 1)
    assert.equal(track.of('save_note')[0].body.input.wrap, wrapped)
  })
})

test('a page inside a notebook saves with no subject and no tags', async () => {
  await withPage(browser, 'notebook-page', async (page) => {
    const track = trackCommands(page)
    await page.goto(server.entryUrl)
    await page.getByTestId('note-list').getByText('Notebook', { exact: true }).click()
    await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
    await waitFor(() => track.of('set_folder_page').length === 1, 2000, 'set_folder_page')
    await body(page).click()
    await page.keyboard.type('More. ')
    await waitFor(() => track.of('save_note').length === 1, 3000, 'the autosave')
    const input = track.of('save_note')[0].body.input
    assert.deepEqual([input.subject, input.tags, input.folder], ['', [], 'nb'])
  })
})

test('a 40,000-character body loads progressively, read-only meanwhile, and is not dirty afterwards', async () => {
  await withPage(browser, 'long-page', async (page) => {
    const track = trackCommands(page)
    await page.goto(server.entryUrl)
    // Loading may last only a few frames, so the page records what it showed the moment the
    // notice appeared instead of the test racing to read it.
    await page.evaluate(() => {
      const seen = []
      window.__loadingSeen = seen
      new MutationObserver(() => {
        const notice = document.querySelector('[data-testid="loading-notice"]')
        const editor = document.querySelector('.ProseMirror')
        if (notice && editor) seen.push({ text: notice.textContent, editable: editor.getAttribute('contenteditable') })
      }).observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true })
    })
    await page.getByTestId('note-list').getByText('Long page').click()
    await page.waitForFunction(() => window.__loadingSeen.length > 0)
    const seen = await page.evaluate(() => window.__loadingSeen)
    assert.match(seen[0].text, /^Loading the rest of the page… \d+%$/)
    assert.equal(seen[0].editable, 'false')
    await page.getByTestId('loading-notice').waitFor({ state: 'detached' })
    await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
    assert.equal(await body(page).getAttribute('contenteditable'), 'true')
    assert.equal(await body(page).locator('> p', { hasText: 'Paragraph 399 ' }).count(), 1)
    await page.waitForTimeout(1000)
    assert.match(await page.getByTestId('save-status').innerText(), /^Saved/)
    assert.equal(track.of('save_note').length, 0)
  })
})

test('Ctrl+click on a note link opens that page; a plain click while editing only places the caret', async () => {
  await withPage(browser, 'note-link', async (page) => {
    await openNote(page, 'Linker')
    const link = body(page).getByText('Target page')
    await link.click()
    await page.waitForTimeout(300)
    assert.equal(await page.getByTestId('editor').getAttribute('data-note-id'), 'linker')
    await link.click({ modifiers: ['Control'] })
    await page.locator('[data-testid="editor"][data-note-id="target"][data-loaded="true"]').waitFor()
    await body(page).getByText('I am the target.').waitFor()
  })
})

/** Pastes as the system clipboard would: plain text, or files. */
async function paste(page, { text, png }) {
  await page.evaluate(
    ({ text, png }) => {
      const data = new DataTransfer()
      if (text !== undefined) data.setData('text/plain', text)
      if (png) data.items.add(new File([Uint8Array.from(atob(png), (c) => c.charCodeAt(0))], 'shot.png', { type: 'image/png' }))
      const target = document.querySelector('.ProseMirror')
      target.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }))
    },
    { text, png },
  )
}

// A 2 × 2 red PNG.
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR42mP4z8AARAwQCgAf7gP9Y167WwAAAABJRU5ErkJggg=='

test('tab-separated text pastes as a table, but as text in a code block; a pasted picture is stored and shown', async () => {
  await withPage(browser, 'paste', async (page) => {
    await openNew(page)
    await page.getByTestId('title-input').fill('Pasting')
    await page.getByTestId('title-input').press('Shift+Enter')
    await paste(page, { text: 'Name\tAge\nAda\t36\nAlan\t41' })
    const table = body(page).locator('table')
    await table.waitFor()
    assert.equal(await table.locator('tr').count(), 3)
    assert.equal(await table.locator('tr').first().locator('th').count(), 2)
    assert.equal(await table.locator('td').count(), 4)
    await page.getByTestId('table-toolbar').waitFor()

    await page.keyboard.press('Control+End')
    await page.keyboard.type('```')
    await page.keyboard.press('Enter')
    await paste(page, { text: 'a\tb\nc\td\ne\tf' })
    assert.equal(await body(page).locator('table').count(), 1)
    assert.equal(await body(page).locator('pre').innerText(), 'a\tb\nc\td\ne\tf')

    await page.keyboard.press('Control+End')
    await paste(page, { png: PNG })
    const img = body(page).locator('[data-testid="image-node"] img')
    await img.waitFor()
    await waitFor(() => img.evaluate((el) => el.complete && el.naturalWidth === 2), 3000, 'the picture to show')
    const stored = readdirSync(path.join(server.dataDir, 'notes', 'assets')).filter((f) => f.endsWith('.png'))
    assert.ok(stored.length >= 1)
  })
})

test('the slash menu filters, runs with Enter and closes with Escape for that query', async () => {
  await withPage(browser, 'slash-menu', async (page) => {
    await openNew(page)
    await page.getByTestId('title-input').fill('Slash')
    await page.getByTestId('title-input').press('Shift+Enter')
    await page.keyboard.type('/')
    const menu = page.getByTestId('slash-menu')
    await menu.waitFor()
    assert.equal(await menu.locator('button').count(), 16)
    await page.keyboard.type('head')
    assert.equal(await menu.locator('button').count(), 3)
    await page.keyboard.press('ArrowDown')
    await page.keyboard.press('Enter')
    await menu.waitFor({ state: 'detached' })
    await page.keyboard.type('Subtitle')
    assert.equal(await body(page).locator('h2').innerText(), 'Subtitle')
    await page.keyboard.press('Enter')
    await page.keyboard.type('/quo')
    await menu.waitFor()
    await page.keyboard.press('Escape')
    await menu.waitFor({ state: 'detached' })
    await page.keyboard.type('t')
    assert.equal(await menu.count(), 0)
    assert.equal(await page.getByTestId('editor').count(), 1, 'Escape in the menu does not leave the page')
  })
})

test('the page-link menu links the chosen page by its title', async () => {
  await withPage(browser, 'page-link', async (page) => {
    await openNote(page, 'Clean page')
    await body(page).click()
    await page.keyboard.press('Control+End')
    await page.keyboard.type('See [[targ')
    const menu = page.getByTestId('page-link-menu')
    await menu.getByText('Target page').waitFor()
    await page.keyboard.press('Enter')
    await menu.waitFor({ state: 'detached' })
    const link = body(page).locator('a[href="duzarer://target"]')
    assert.equal(await link.innerText(), 'Target page')
  })
})

test('Markdown and Word exports write their files to Downloads; the browser\'s PDF refusal goes with the next export', async () => {
  await withPage(browser, 'exports', async (page) => {
    await openNote(page, 'Target page')
    // In the browser the PDF export is refused with an explanation in the banner.
    await page.keyboard.press('Control+Shift+P')
    await page.getByTestId('editor-error').getByText(/^PDF export works in the Duzarer window/).waitFor()
    await page.getByTestId('export-button').click()
    const dialog = page.getByTestId('export-dialog')
    assert.equal(await dialog.getByRole('radio').first().isChecked(), true)
    await dialog.getByText('Markdown (.md)').click()
    await dialog.getByRole('button', { name: 'Export' }).click()
    const notice = page.getByTestId('export-notice')
    await notice.getByText(/^Markdown saved to /).waitFor()
    assert.equal(await page.getByTestId('editor-error').count(), 0, 'the PDF notice belongs to its own export')
    const mdPath = (await notice.innerText()).replace('Markdown saved to ', '')
    assert.match(readFileSync(mdPath, 'utf8'), /I am the target\./)

    await page.getByTestId('export-button').click()
    await dialog.getByText('Microsoft Word (.doc)').dblclick()
    await notice.getByText(/^Word document saved to /).waitFor()
    const docPath = (await notice.innerText()).replace('Word document saved to ', '')
    const doc = readFileSync(docPath, 'utf8')
    assert.match(doc, /<h1>Target page<\/h1>/)
    assert.match(doc, /I am the target\./)
    assert.ok(existsSync(mdPath) && existsSync(docPath))
  })
})

test('deleting a never-saved page goes home without asking or sending anything', async () => {
  await withPage(browser, 'delete-new', async (page) => {
    const track = trackCommands(page)
    await openNew(page)
    const before = track.calls.length
    await page.getByTestId('delete-button').click()
    await page.getByTestId('note-list').waitFor()
    const sent = track.calls.slice(before).map((c) => c.command)
    assert.deepEqual(sent.filter((c) => ['delete_note', 'save_note', 'set_view_state'].includes(c)), [])
    assert.equal(await page.getByTestId('dialog').count(), 0)
  })
})

export { artifactsDir }

test('a click just below a code block ends its last line; the code toggle leaves the next line alone', async () => {
  await withPage(browser, 'code-writing', async (page) => {
    await openNote(page, 'Code page')
    const pre = body(page).locator('pre')
    const box = await pre.boundingBox()
    await page.mouse.click(box.x + 40, box.y + box.height + 2)
    await page.keyboard.type('// end')
    await waitFor(async () => (await pre.textContent()) === 'let a = 1// end', 3000, 'the typed text in the code block')

    // The first line selected up to the start of the second (as a drag or triple-click leaves it).
    await page.evaluate(() => document.querySelector('.ProseMirror').editor.commands.setTextSelection({ from: 1, to: 13 }))
    await page.getByRole('button', { name: 'Code block' }).click()
    await waitFor(async () => (await body(page).locator('pre').count()) === 2, 3000, 'the new code block')
    assert.equal(await body(page).locator('pre').first().textContent(), 'Intro line')
    assert.equal(await body(page).locator('p', { hasText: 'Second line' }).count(), 1)
  })
})

test('in a narrow window the page never scrolls sideways and every header button stays in view', async () => {
  await withPage(
    browser,
    'narrow-editor',
    async (page) => {
      await openNote(page, 'Code page')
      for (const width of [700, 480]) {
        await page.setViewportSize({ width, height: 720 })
        await waitFor(() => page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), 3000, `no sideways scroll at ${width} px`)
        for (const testId of ['preview-toggle', 'export-button', 'delete-button']) {
          const box = await page.getByTestId(testId).boundingBox()
          assert.ok(box && box.x >= 0 && box.x + box.width <= width, `${testId} in view at ${width} px`)
        }
      }
    },
    { context: { viewport: { width: 700, height: 720 } } },
  )
})
