// Formulas in table cells, the Data tab's table tools and charts that follow tables, in
// Chromium, as a person uses them.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync, readFileSync } from 'node:fs'
import path from 'node:path'
import { artifactsDir, launchBrowser, startServer, waitFor, withPage } from './harness.mjs'

const note = (id, title, body) => `---\nid: ${id}\ntitle: ${title}\nupdatedAt: 2025-03-01T09:30:05Z\n---\n${body}\n`
const chartHtml = (attrs, data) =>
  `<div data-chart="bar"${attrs} data-values="${JSON.stringify(data).replace(/"/g, '&quot;')}" class="chart-node-html">\n</div>\n`
const SALES = '| Quarter | Sales |\n| --- | --- |\n| Q1 | 4 |\n| Q2 | 7 |\n| Q3 | =B2+B3 |\n'
const SALES_DATA = { labels: ['Q1', 'Q2', 'Q3'], series: [{ name: 'Sales', values: [4, 7, 11] }] }

let browser
let server

before(async () => {
  browser = await launchBrowser()
  server = await startServer({
    notes: {
      'linked.md': note('linked', 'Linked chart', `Intro\n\n${SALES}\n${chartHtml(' data-title="Sales" data-source="0"', SALES_DATA)}`),
      'other.md': note('other', 'Other page', 'Paste here'),
      'tools.md': note('tools', 'Tools page', 'Prices\n\n| Item | Price |\n| --- | --- |\n| pear | 10 |\n| apple | 9 |\n| fig | $5 |\n|  |  |\n| kiwi | apple |\n'),
      'pick.md': note('pick', 'Picking page', '| Item | Price |\n| --- | --- |\n| pear | 10 |\n| apple | 9 |\n| total |  |\n'),
    },
  })
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

const body = (page) => page.locator('.ProseMirror')
const noteFile = (id) => readFileSync(path.join(server.dataDir, 'notes', `${id}.md`), 'utf8')

async function openNote(page, title) {
  await page.goto(server.entryUrl)
  await page.getByTestId('note-list').getByText(title, { exact: true }).click()
  await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
}

/** The bars' heights of the chart, from its SVG. */
const barHeights = (page) => page.getByTestId('chart').locator('svg rect').evaluateAll((rects) => rects.map((r) => Number(r.getAttribute('height'))))

test('a typed formula shows its value, and its formula with coloured references while the caret is in it', async () => {
  await withPage(browser, 'formula-typing', async (page) => {
    await page.goto(server.entryUrl)
    await page.getByRole('button', { name: 'New note' }).click()
    await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
    await page.getByTestId('title-input').fill('Sums')
    await body(page).click()
    await page.keyboard.type('/spreadsheet')
    await page.keyboard.press('Enter')
    const cells = body(page).locator('table tr')
    await cells.first().waitFor()
    // A1 is the header; A2..A4 take numbers, A5 the formula.
    for (const [row, text] of [[1, '1'], [2, '2'], [3, '3']]) {
      await cells.nth(row).locator('td').first().click()
      await page.keyboard.type(text)
    }
    const sumCell = cells.nth(4).locator('td').first()
    await sumCell.click()
    await page.keyboard.type('=SUM(A')
    // The function menu offered SUM while the name was typed; the reference is completed by hand.
    await page.keyboard.type('2:A4)')
    // With the caret inside, the formula shows with its range underlined and the range tinted.
    await sumCell.locator('.formula-ref').getByText('A2:A4').waitFor()
    assert.equal(await body(page).locator('td.formula-tint').count(), 3)
    // Elsewhere the cell shows the value.
    await cells.nth(1).locator('td').nth(1).click()
    await sumCell.locator('.formula-value').getByText('6', { exact: true }).waitFor()
    assert.equal(await sumCell.locator('.formula-value').getAttribute('title'), '=SUM(A2:A4)')
    assert.equal(await sumCell.locator('.formula-source').isVisible(), false)
    // Back in the cell: the formula again.
    await sumCell.click()
    await sumCell.locator('.formula-ref').first().waitFor()
    assert.equal(await sumCell.locator('.formula-value').count(), 0)
    for (const theme of ['light', 'dark']) {
      await page.evaluate((dark) => document.documentElement.classList.toggle('dark', dark), theme === 'dark')
      await page.screenshot({ path: path.join(artifactsDir, `sheets-formula-${theme}.png`) })
    }
  })
})

test('clicking cells while writing a formula fills in their references, a drag makes a range, and the function menu completes names', async () => {
  await withPage(browser, 'formula-picking', async (page) => {
    await openNote(page, 'Picking page')
    const rows = body(page).locator('table tr')
    const target = rows.nth(3).locator('td').nth(1)
    await target.click()
    await page.keyboard.type('=su')
    const menu = page.getByTestId('function-menu')
    await menu.getByText('SUM(').waitFor()
    assert.deepEqual(await menu.locator('button').allInnerTexts(), ['ƒx\nSUBSTITUTE(', 'ƒx\nSUM(', 'ƒx\nSUMIF(', 'ƒx\nSUMPRODUCT('])
    await page.keyboard.press('ArrowDown')
    await page.keyboard.press('Enter')
    await menu.waitFor({ state: 'detached' })
    // Drag from B2 to B3: the reference becomes a range.
    const from = await rows.nth(1).locator('td').nth(1).boundingBox()
    const to = await rows.nth(2).locator('td').nth(1).boundingBox()
    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2)
    await page.mouse.down()
    await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 4 })
    await page.mouse.up()
    await page.keyboard.type(')')
    await waitFor(async () => (await target.innerText()).trim() === '=SUM(B2:B3)', 3000, 'the picked range')
    await rows.nth(1).locator('td').first().click()
    await target.locator('.formula-value').getByText('19', { exact: true }).waitFor()
  })
})

test('the table tools sort with empties last, append a total row and refuse outside a table', async () => {
  await withPage(browser, 'table-tools', async (page) => {
    await openNote(page, 'Tools page')
    await page.getByRole('button', { name: 'Data' }).click()
    const panel = page.getByTestId('data-panel')
    await panel.getByText('Sort A→Z').click()
    await panel.getByText('Click inside a table first, then use the tool.').waitFor()
    const rows = body(page).locator('table tr')
    await rows.nth(1).locator('td').nth(1).click()
    await panel.getByText('Sort A→Z').click()
    const column = async () => (await rows.locator('td:nth-child(2)').allInnerTexts()).map((t) => t.trim())
    await waitFor(async () => (await column())[0] === '$5', 3000, 'the sorted column')
    assert.deepEqual(await column(), ['$5', '9', '10', 'apple', ''])
    await panel.getByText('Total row').click()
    await waitFor(async () => (await rows.count()) === 7, 3000, 'the total row')
    assert.deepEqual((await rows.nth(6).locator('td').allInnerTexts()).map((t) => t.trim()), ['Total', '24'])
    await page.screenshot({ path: path.join(artifactsDir, 'sheets-tools.png') })
  })
})

test('a chart following a table updates when a cell changes, empties when the table goes and comes back with undo; the file keeps both', async () => {
  await withPage(browser, 'chart-linked', async (page) => {
    await openNote(page, 'Linked chart')
    const chart = page.getByTestId('chart')
    await chart.getByTestId('chart-linked').getByText('Linked to table 1').waitFor()
    assert.deepEqual(await barHeights(page), [48.4, 84.7, 133.1])
    // Q1: 4 → 8. The formula cell Q3 (=B2+B3) follows as well.
    const q1 = body(page).locator('table tr').nth(1).locator('td').nth(1)
    await q1.click()
    await page.keyboard.press('End')
    await page.keyboard.press('Backspace')
    await page.keyboard.type('8')
    await waitFor(async () => (await barHeights(page))[2] === 181.5, 3000, 'the chart to follow the cell')
    // Delete the table from its bar (a moment later, so that undo takes back only that).
    await page.waitForTimeout(700)
    await page.getByTestId('table-toolbar').getByText('Delete table').click()
    await chart.getByText('No data').waitFor()
    assert.equal(await chart.getByTestId('chart-linked').count(), 0)
    await page.keyboard.press('Control+z')
    await body(page).locator('table').waitFor()
    await chart.getByTestId('chart-linked').waitFor()
    assert.equal((await barHeights(page)).length, 3)
    // Saved: the table as a pipe table with its formula, the chart as its HTML block.
    await page.keyboard.press('Control+s')
    await waitFor(() => noteFile('linked').includes('| Q1 | 8 |'), 5000, 'the saved page')
    const file = noteFile('linked')
    assert.match(file, /\| Q1 \| 8 \|\n\| Q2 \| 7 \|\n\| Q3 \| =B2\+B3 \|/)
    assert.match(file, /<div data-chart="bar" data-title="Sales" data-source="0" data-values="\{&quot;labels&quot;:\[&quot;Q1&quot;,&quot;Q2&quot;,&quot;Q3&quot;\],&quot;series&quot;:\[\{&quot;name&quot;:&quot;Sales&quot;,&quot;values&quot;:\[8,7,15\]\}\]\}" class="chart-node-html">/)
    // Reloaded, the page reads the same and writes the same.
    await page.reload()
    await page.getByTestId('note-list').getByText('Linked chart', { exact: true }).click()
    await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
    await chart.getByTestId('chart-linked').waitFor()
    assert.equal((await barHeights(page))[2], 181.5)
    await body(page).locator('table tr').nth(3).locator('.formula-value').getByText('15', { exact: true }).waitFor()
    await page.keyboard.press('Control+s')
    await page.waitForTimeout(300)
    assert.equal(noteFile('linked'), file)
  })
})

test('a linked chart copied into another page arrives unlinked', async () => {
  await withPage(
    browser,
    'chart-paste',
    async (page) => {
      await openNote(page, 'Linked chart')
      const chart = page.getByTestId('chart')
      await chart.getByTestId('chart-linked').waitFor()
      // Select the chart block and copy it.
      await chart.locator('svg').click()
      await page.keyboard.press('Control+c')
      await page.getByRole('button', { name: 'Back' }).click()
      await openNote(page, 'Other page')
      await body(page).click()
      await page.keyboard.press('End')
      await page.keyboard.press('Enter')
      await page.keyboard.press('Control+v')
      await page.getByTestId('chart').waitFor()
      assert.equal(await page.getByTestId('chart-linked').count(), 0)
      await page.keyboard.press('Control+s')
      await waitFor(() => noteFile('other').includes('data-chart'), 5000, 'the saved page')
      const file = noteFile('other')
      assert.match(file, /<div data-chart="bar" data-title="Sales" data-values=/)
      assert.doesNotMatch(file, /data-source/)
    },
    { context: { permissions: ['clipboard-read', 'clipboard-write'] } },
  )
})

test('every chart kind draws, light and dark, and the data editor applies typed values', async () => {
  mkdirSync(artifactsDir, { recursive: true })
  await withPage(browser, 'chart-kinds', async (page) => {
    await page.goto(server.entryUrl)
    await page.getByRole('button', { name: 'New note' }).click()
    await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
    await page.getByTestId('title-input').fill('All charts')
    await body(page).click()
    await page.getByRole('button', { name: 'Data' }).click()
    const panel = page.getByTestId('data-panel')
    for (const name of ['Bar graph', 'Bar (horizontal)', 'Line graph', 'Area graph', 'Scatter plot', 'Pie chart', 'Donut chart', 'Radar chart']) {
      await panel.getByRole('button', { name, exact: true }).click()
    }
    const charts = page.getByTestId('chart')
    await waitFor(async () => (await charts.count()) === 8, 5000, 'eight charts')
    for (const theme of ['light', 'dark']) {
      await page.evaluate((dark) => document.documentElement.classList.toggle('dark', dark), theme === 'dark')
      for (let i = 0; i < 8; i++) {
        const one = charts.nth(i)
        await one.scrollIntoViewIfNeeded()
        await one.screenshot({ path: path.join(artifactsDir, `chart-${await one.getAttribute('data-kind')}-${theme}.png`) })
      }
    }
    await page.evaluate(() => document.documentElement.classList.remove('dark'))
    // The data editor: a word shows red and blocks the shortcut; Apply stores the numbers.
    await charts.first().getByText('Edit data').click()
    const editor = page.getByTestId('chart-data-editor')
    await editor.getByLabel('B2').fill('abc')
    await editor.getByText("Some cells aren't numbers (shown red).").waitFor()
    await page.keyboard.press('Control+Enter')
    assert.equal(await editor.count(), 1)
    await editor.getByLabel('B2').fill('12')
    await page.keyboard.press('Enter')
    assert.equal(await editor.getByLabel('B3').evaluate((el) => el === document.activeElement), true)
    await editor.screenshot({ path: path.join(artifactsDir, 'chart-data-editor.png') })
    await page.keyboard.press('Control+Enter')
    await editor.waitFor({ state: 'detached' })
    const heights = await charts.first().locator('svg rect').evaluateAll((rects) => rects.map((r) => Number(r.getAttribute('height'))))
    // Values 12, 7, 5, 9 and 2, 5, 8, 6 over a nice maximum of 20.
    assert.deepEqual(heights, [145.2, 84.7, 60.5, 108.9, 24.2, 60.5, 96.8, 72.6])
  })
})
