// The graph view as a person uses it: opening it from the home screen and the editor, what the
// filters show, colours and hollow missing pages read from the screen, saved positions coming
// back on the next start, Re-arrange, and opening a page by clicking its node.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { graphState as graph, settled } from './graphCanvas.mjs'
import { launchBrowser, pixelAt, recordCalls, startServer, waitFor, withPage } from './harness.mjs'

const note = (id, fields, body = '') =>
  `---\nid: ${id}\n${Object.entries(fields)
    .map(([k, v]) => `${k}: ${Array.isArray(v) ? `[${v.join(', ')}]` : v}`)
    .join('\n')}\n---\n${body}`
const link = (id) => `[${id}](duzarer://${id})\n\n`

const notes = {
  'nb1.md': note('nb1', { title: 'Biology', kind: 'folder' }),
  'p1.md': note('p1', { title: 'Cells', folder: 'nb1', tags: ['Exam'], createdAt: '2024-01-01T00:00:00Z' }, link('p2') + link('deleted-page')),
  'p2.md': note('p2', { title: 'Plants', folder: 'nb1', createdAt: '2024-01-02T00:00:00Z' }, link('p3')),
  'p3.md': note('p3', { title: 'Atoms', subject: 'Chemistry', tags: ['exam'], createdAt: '2024-01-03T00:00:00Z' }, link('p1')),
  'p4.md': note('p4', { title: 'Lonely', createdAt: '2024-01-04T00:00:00Z' }),
  'p5.md': note('p5', { title: 'Quiz', tags: ['EXAM'], createdAt: '2024-01-05T00:00:00Z' }),
}

let browser
let server
before(async () => {
  browser = await launchBrowser()
  server = await startServer({ notes })
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

const node = (state, id) => state.nodes.find((n) => n.id === id)
const hex = (colour) => [1, 3, 5].map((i) => parseInt(colour.slice(i, i + 2), 16))

/** The settings file holds exactly these preferences; the page takes them over at start. */
async function usePrefs(prefs, target = server) {
  assert.equal((await target.call('save_preferences', { prefs })).status, 200)
}

async function openGlobalGraph(page, prefs = {}) {
  await usePrefs(prefs)
  await page.goto(server.entryUrl)
  await page.getByTestId('home').waitFor()
  await page.keyboard.press('Control+KeyG')
  await page.getByRole('dialog', { name: 'Graph view' }).waitFor()
}

const settingsJson = (fields) => JSON.stringify({ version: 3, ...fields })

test('an isolated page with orphans off shows "No pages yet."; a search that matches nothing says so', async () => {
  await withPage(browser, 'graph-orphans', async (page) => {
    await openGlobalGraph(page, { 'vederuzo:graph': settingsJson({ search: 'Lonely', showOrphans: false }) })
    // The lonely page matches the search, but it has no links.
    await page.getByText('Nothing matches the search filter.').waitFor()
    await page.getByRole('switch', { name: 'Orphans' }).click()
    await waitFor(async () => (await graph(page))?.nodes.length === 1, 5000, 'the lonely page')
    assert.equal(await page.getByTestId('graph-counts').textContent(), '1 node · 0 links')
    const stored = JSON.parse(await page.evaluate(() => window.localStorage.getItem('vederuzo:graph')))
    assert.equal(stored.search, 'Lonely')
    assert.equal(stored.showOrphans, true)
  })
  const alone = await startServer({ notes: { 'p4.md': notes['p4.md'] } })
  try {
    await withPage(browser, 'graph-no-pages', async (page) => {
      await usePrefs({ 'vederuzo:graph': settingsJson({ showOrphans: false }) }, alone)
      await page.goto(alone.entryUrl)
      await page.getByTestId('graph-button').click()
      await page.getByText('No pages yet.').waitFor()
      assert.equal(await page.getByTestId('graph-counts').textContent(), '0 nodes · 0 links')
    })
  } finally {
    await alone.stop()
  }
})

test('a broken link is hidden with existingOnly and drawn as a hollow "Missing page" without it; "Exam" and "exam" share one tag', async () => {
  await withPage(browser, 'graph-missing', async (page) => {
    await openGlobalGraph(page, { 'vederuzo:graph': settingsJson({ showTags: true }) })
    let state = await settled(page)
    assert.equal(state.nodes.filter((n) => n.kind === 'missing').length, 0)
    const tags = state.nodes.filter((n) => n.kind === 'tag')
    assert.deepEqual(
      tags.map((n) => n.id),
      ['tag:exam'],
    )
    // Labelled as the first note in the listing writes it (Atoms, before Cells and Quiz).
    assert.equal(tags[0].label, '#exam')

    await page.getByRole('switch', { name: 'Existing files only' }).click()
    state = await settled(page)
    const missing = node(state, 'missing:deleted-page')
    assert.equal(missing?.label, 'Missing page')
    assert.ok(missing.hollow)
    await page.getByTestId('graph-legend').getByText('Missing page (broken link)').waitFor()
    // Hollow on screen: the middle shows the background, the ring does not.
    const middle = await pixelAt(page, Math.round(missing.px), Math.round(missing.py))
    assert.deepEqual(middle, [255, 255, 255])
    const ring = await pixelAt(page, Math.round(missing.px + missing.r - 0.5), Math.round(missing.py))
    assert.ok(ring.some((c) => c < 245), `ring ${ring}`)
    // A page node is filled.
    const cells = node(state, 'p1')
    assert.notDeepEqual(await pixelAt(page, Math.round(cells.px), Math.round(cells.py)), [255, 255, 255])
  })
})

test('a group query colours its nodes without moving the layout; an unchanged graph read on focus keeps it too', async () => {
  await withPage(browser, 'graph-groups', async (page) => {
    const reads = recordCalls(page, 'get_link_graph')
    await openGlobalGraph(page)
    await settled(page)
    await page.getByText('Groups', { exact: true }).click()
    await page.getByRole('button', { name: 'New group' }).click()
    await page.getByRole('textbox', { name: 'Group query' }).fill('#exam')
    await page.getByTestId('graph-legend').getByText('Group: #exam').waitFor()
    const state = await graph(page)
    assert.ok(state.resting, 'recolouring moved the layout')
    // The first group's colour, #2a78d6, on the pages tagged exam and nowhere else.
    for (const id of ['p1', 'p3']) {
      const n = node(state, id)
      assert.equal(n.fill, '#2a78d6')
      assert.deepEqual(await pixelAt(page, Math.round(n.px), Math.round(n.py)), hex('#2a78d6'))
    }
    assert.notEqual(node(state, 'p2').fill, '#2a78d6')

    const count = reads.length
    await page.evaluate(() => window.dispatchEvent(new Event('focus')))
    await waitFor(() => reads.length > count, 5000, 'the graph to be read again')
    await page.waitForTimeout(300)
    assert.ok((await graph(page)).resting, 'an equal answer moved the layout')
  })
})

test('reopening restores the saved positions without animation; Re-arrange discards them', async () => {
  await server.call('save_graph_layout', { json: '' })
  await withPage(browser, 'graph-layout', async (page) => {
    const saves = recordCalls(page, 'save_graph_layout')
    await openGlobalGraph(page)
    const first = await settled(page)
    await waitFor(() => saves.length > 0, 5000, 'the layout to be written')
    await page.keyboard.press('Escape')
    await page.getByRole('dialog', { name: 'Graph view' }).waitFor({ state: 'detached' })
    const written = JSON.parse(saves.at(-1).body.json)
    for (const n of first.nodes) assert.deepEqual(written[n.id], [Math.round(n.x), Math.round(n.y)])

    // The next start reads the layout back: the first frame shows the nodes where they were,
    // already fitted.
    await page.reload()
    await page.getByTestId('home').waitFor()
    await page.keyboard.press('Control+KeyG')
    const opened = await waitFor(async () => {
      const s = await graph(page)
      return s && s.nodes.length > 0 ? s : null
    })
    for (const n of opened.nodes) {
      assert.ok(Math.hypot(n.x - written[n.id][0], n.y - written[n.id][1]) < 1.5, `${n.id} moved`)
    }
    const rested = await settled(page)
    assert.ok(Math.abs(opened.camera.zoom - rested.camera.zoom) / rested.camera.zoom < 0.02, 'the view was fitted at once')

    await page.getByText('Display', { exact: true }).click()
    const count = saves.length
    const placed = await page.evaluate(() => {
      const button = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Re-arrange')
      button.click()
      return document.querySelector('[data-testid="graph-canvas"]').graphSnapshot().nodes
    })
    // Every node back on the starting spiral.
    placed.forEach((n, i) => assert.ok(Math.abs(Math.hypot(n.x, n.y) - 10 * Math.sqrt(0.5 + i)) < 1e-6, n.id))
    await waitFor(() => saves.length > count, 3000, 'the empty layout')
    assert.equal(saves[count].body.json, '{}')
  })
})

test('clicking a node opens its page; clicking a tag filters by it; Ctrl+G closes the view', async () => {
  await withPage(browser, 'graph-open', async (page, errors) => {
    await openGlobalGraph(page, { 'vederuzo:graph': settingsJson({ showTags: true }) })
    let state = await settled(page)
    const tag = node(state, 'tag:exam')
    await page.mouse.click(tag.px, tag.py)
    assert.equal(await page.getByRole('searchbox', { name: 'Search files' }).inputValue(), '#exam')
    state = await settled(page)
    assert.deepEqual(state.nodes.map((n) => n.id).sort(), ['p1', 'p3', 'p5', 'tag:exam'])

    await page.keyboard.press('Control+KeyG')
    await page.getByRole('dialog', { name: 'Graph view' }).waitFor({ state: 'detached' })
    await page.getByTestId('graph-button').click()
    state = await settled(page)
    const atoms = node(state, 'p3')
    await page.mouse.click(atoms.px, atoms.py)
    await page.locator('[data-testid="editor"][data-note-id="p3"]').waitFor()
    assert.equal(await page.getByRole('dialog', { name: 'Graph view' }).count(), 0)
    assert.deepEqual(errors, [])
  })
})

test('the local graph of a page opens from the editor, with the other pages of its tags; the timeline plays', async () => {
  await withPage(browser, 'graph-local', async (page, errors) => {
    await usePrefs({})
    await page.goto(server.entryUrl)
    await page.getByRole('button', { name: 'Atoms' }).click()
    await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
    await page.getByTestId('local-graph-button').click()
    await page.getByRole('dialog', { name: 'Graph — Atoms' }).waitFor()
    let state = await settled(page)
    // Atoms links to Cells and Plants links to Atoms; its tag brings Quiz, which carries it too.
    assert.deepEqual(state.nodes.map((n) => n.id).sort(), ['p1', 'p2', 'p3', 'p5', 'subject:chemistry', 'tag:exam'])
    await page.getByRole('slider', { name: 'Depth' }).focus()
    await page.keyboard.press('ArrowRight')
    state = await settled(page)
    // Two steps reach the notebook of Cells.
    assert.ok(state.nodes.some((n) => n.id === 'nb1'))
    assert.equal(JSON.parse(await page.evaluate(() => window.localStorage.getItem('vederuzo:localGraph'))).depth, 2)
    await page.getByTestId('graph-legend').getByText('Current page').waitFor()

    // Space plays the timeline from the first page; Stop brings the whole graph back.
    await page.getByTestId('graph-canvas').focus()
    await page.keyboard.press('Space')
    const bar = page.getByTestId('timeline-bar')
    await bar.waitFor()
    await page.keyboard.press('Space')
    await bar.getByRole('button', { name: 'Resume (Space)' }).waitFor()
    assert.match(await bar.textContent(), /\d\/5$/)
    await bar.getByRole('button', { name: 'Stop and show the whole graph' }).click()
    await bar.waitFor({ state: 'detached' })

    await page.keyboard.press('Escape')
    await page.getByRole('dialog', { name: 'Graph — Atoms' }).waitFor({ state: 'detached' })
    await page.locator('[data-testid="editor"][data-note-id="p3"]').waitFor()
    assert.deepEqual(errors, [])
  })
})
