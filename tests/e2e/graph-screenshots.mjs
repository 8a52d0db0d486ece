// Pictures of the graph view, light and dark, for looking at by eye: the global graph with
// tags and a group, the local graph of a page with a node hovered, and the compact local graph
// where the editor shows one. Not a test: run `node tests/e2e/graph-screenshots.mjs` after a
// build; the pictures go to tests/e2e/artifacts/graph-shots/.
import { mkdirSync } from 'node:fs'
import path from 'node:path'
import { settled } from './graphCanvas.mjs'
import { artifactsDir, launchBrowser, startServer, withPage } from './harness.mjs'

const out = path.join(artifactsDir, 'graph-shots')
mkdirSync(out, { recursive: true })

const note = (id, fields, body = '') =>
  `---\nid: ${id}\n${Object.entries(fields)
    .map(([k, v]) => `${k}: ${Array.isArray(v) ? `[${v.join(', ')}]` : v}`)
    .join('\n')}\n---\n${body}`
const links = (...ids) => ids.map((id) => `[${id}](duzarer://${id})`).join('\n\n')
const notes = {
  'nb1.md': note('nb1', { title: 'Biology lectures', kind: 'folder', subject: 'Biology' }),
  'p1.md': note('p1', { title: 'Cells and membranes', folder: 'nb1', tags: ['exam'] }, links('p2', 'l1')),
  'p2.md': note('p2', { title: 'Photosynthesis', folder: 'nb1', tags: ['Exam'] }, links('p3', 'gone')),
  'p3.md': note('p3', { title: 'Alkanes', subject: 'Chemistry' }, links('l4')),
  'l1.md': note('l1', { title: 'Exam plan for the spring term', subject: 'Biology', tags: ['exam', 'plan'] }, links('l2', 'l4')),
  'l2.md': note('l2', { title: 'Reading list', subject: 'Literature', tags: ['books'] }, links('l3')),
  'l3.md': note('l3', { title: 'Groceries' }),
  'l4.md': note('l4', { title: 'Lab safety', subject: 'Chemistry', tags: ['exam'] }, links('p1')),
  'l5.md': note('l5', { title: 'A lonely page' }),
}
const globalSettings = JSON.stringify({ version: 3, showTags: true, existingOnly: false, groups: [{ query: '$Chemistry', color: '#eb6834' }] })

const browser = await launchBrowser()
const server = await startServer({ notes })
try {
  for (const theme of ['light', 'dark']) {
    await server.call('save_preferences', { prefs: { 'vederuzo:themeMode': theme, 'vederuzo:graph': globalSettings, 'vederuzo:linksPanel': 'on' } })
    await withPage(browser, `graph-shot-${theme}`, async (page) => {
      await page.setViewportSize({ width: 1280, height: 800 })
      await page.goto(server.entryUrl)
      await page.getByTestId('graph-button').click()
      await settled(page)
      await page.screenshot({ path: path.join(out, `global-${theme}.png`) })
      await page.keyboard.press('Escape')

      await page.getByRole('button', { name: 'Exam plan' }).click()
      await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
      // The compact graph, once the editor's links sidebar shows it.
      const compact = page.getByTestId('local-graph')
      if (await compact.count()) {
        await settled(page)
        await page.screenshot({ path: path.join(out, `compact-${theme}.png`) })
      } else console.log('The editor shows no compact local graph yet.')

      await page.getByTestId('local-graph-button').click()
      await page.getByRole('dialog', { name: /^Graph — / }).waitFor()
      await settled(page)
      const target = await page.evaluate(() => {
        const canvas = document.querySelector('[data-testid="graph-canvas"]')
        const box = canvas.getBoundingClientRect()
        const n = canvas.graphSnapshot().nodes.find((v) => v.id === 'l4')
        return { x: box.left + n.sx, y: box.top + n.sy }
      })
      await page.mouse.move(target.x, target.y)
      await page.waitForTimeout(400)
      await page.screenshot({ path: path.join(out, `local-hover-${theme}.png`) })
    })
  }
  console.log(`Pictures in ${out}`)
} finally {
  await server.stop()
  await browser.close()
}
