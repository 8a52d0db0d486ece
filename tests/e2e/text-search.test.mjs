// Searching the text of pages from the home screen: the toggle, the excerpts with the matched
// words marked, the keys, and the page opening at its first match.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import path from 'node:path'
import { artifactsDir, launchBrowser, realErrors, recordCalls, startServer, waitFor, withPage } from './harness.mjs'

const note = (id, title, body, more = '') => `---\nid: ${id}\ntitle: ${title}\n${more}updatedAt: 2025-02-0${id.length}T10:00:00Z\n---\n${body}\n`
const filler = Array.from({ length: 60 }, (_, i) => `Paragraph ${i + 1} about nothing in particular.`).join('\n\n')

const files = {
  'trip.md': note('trip', 'Trip to Lyon', `${filler}\n\nThe **Café** du Parc opens at nine, and the café crème is good.\n\nAfterwards the museum.`, 'tags: [travel]\n'),
  'menu.md': note('menu', 'Menu ideas', 'A list for the weekend: cafe au lait, croissants, fruit.', 'subject: Home\n'),
  'hostile.md': note('hostile', 'Markup', 'Text with <img src=x onerror="window.__hit=1"> inside, near the word cafeteria.'),
  'other.md': note('other', 'Unrelated', 'Nothing to see here.'),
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

const toggle = (page) => page.getByTestId('text-search-toggle')
const search = (page) => page.locator('input[aria-label="Search"]')
const hitIds = (page) => page.$$eval('[data-testid="text-results"] [data-hit-id]', (rows) => rows.map((r) => r.getAttribute('data-hit-id')))

test('"Search page text" finds words in the text of pages, marks them, and opens the page at the first match', async () => {
  await withPage(browser, 'text-search', async (page, errors) => {
    const calls = recordCalls(page, 'search_text')
    await page.goto(server.entryUrl)
    await page.getByTestId('note-list').waitFor()

    // Titles, subjects and tags only: no page is called "cafe".
    await search(page).fill('cafe')
    await page.getByText('No notes match your search.').waitFor()
    assert.equal(calls.length, 0)

    await toggle(page).click()
    assert.equal(await toggle(page).getAttribute('aria-pressed'), 'true')
    await page.getByTestId('text-results').waitFor()
    await waitFor(async () => (await hitIds(page)).length === 3, 5000, 'three hits')
    assert.deepEqual(calls.at(-1).body, { query: 'cafe', limit: null })
    // Diacritics fold: "cafe" finds "Café"; the last word is a prefix, so "cafeteria" counts too.
    assert.deepEqual((await hitIds(page)).sort(), ['hostile', 'menu', 'trip'])
    const tripRow = page.locator('[data-hit-id="trip"]')
    const marked = await tripRow.locator('mark').allInnerTexts()
    assert.ok(marked.some((word) => /^caf[eé]$/i.test(word)), `marked words: ${marked}`)
    // A page holding markup brings none of it into the list.
    const hostileRow = page.locator('[data-hit-id="hostile"]')
    assert.deepEqual(await hostileRow.locator('mark').allInnerTexts(), ['cafeteria'])
    assert.equal(await hostileRow.locator('img').count(), 0)
    assert.equal(await page.evaluate(() => window.__hit), undefined)

    for (const theme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: theme })
      await page.screenshot({ path: path.join(artifactsDir, `text-search-${theme}.png`) })
    }
    await page.emulateMedia({ colorScheme: 'light' })

    // A filter narrows the hits; the keys move the active row and Enter opens it.
    await search(page).fill('cafe #travel')
    await waitFor(async () => (await hitIds(page)).join() === 'trip', 5000, 'the filtered hit')
    await search(page).fill('cafe')
    await waitFor(async () => (await hitIds(page)).length === 3, 5000, 'three hits again')
    const ids = await hitIds(page)
    const tripIndex = ids.indexOf('trip')
    for (let i = 0; i < tripIndex; i++) await page.keyboard.press('ArrowDown')
    assert.equal(await page.locator('[data-hit-id="trip"]').getAttribute('aria-selected'), 'true')
    await page.keyboard.press('Enter')

    await page.locator('[data-testid="editor"][data-note-id="trip"][data-loaded="true"]').waitFor()
    // The first match, deep in the page, is selected and in sight.
    await waitFor(async () => (await page.evaluate(() => window.getSelection()?.toString())) === 'Café', 5000, 'the first match selected')
    const inSight = await page.evaluate(() => {
      const range = window.getSelection().getRangeAt(0).getBoundingClientRect()
      const box = document.querySelector('[data-testid="editor-scroll"]').getBoundingClientRect()
      return range.top >= box.top && range.bottom <= box.bottom
    })
    assert.ok(inSight, 'the match is scrolled into view')

    // Back home, the same hits are there with that page's row active, and the keys go on.
    await page.keyboard.press('Escape')
    await page.getByTestId('text-results').waitFor()
    assert.equal(await search(page).inputValue(), 'cafe')
    await waitFor(async () => (await page.locator('[data-hit-id="trip"]').getAttribute('aria-selected')) === 'true', 5000, 'the row active again')
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Search')

    // The toggle is remembered with the other preferences.
    await waitFor(() => JSON.parse(server.readSettings() ?? '{}')['vederuzo:homeTextSearch'] === 'on', 5000, 'the saved preference')
    await page.goto(server.entryUrl)
    await page.getByTestId('note-list').waitFor()
    assert.equal(await toggle(page).getAttribute('aria-pressed'), 'true')
    assert.deepEqual(realErrors(errors), [])
  })
})
