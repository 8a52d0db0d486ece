// Screenshots of the editor's panels for looking at (tests/e2e/artifacts/panels-*.png), compact
// and wide, light and dark: the page list and links sidebar, each sidebar tab, the quick switch,
// the Details popover, the signature dialog and the collapsed page list.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { artifactsDir, launchBrowser, startServer, withPage } from './harness.mjs'

const note = (id, title, body, extra = '') => `---\nid: ${id}\ntitle: ${title}\n${extra}updatedAt: 2025-03-01T09:30:05Z\n---\n${body}\n`
const PNG =
  'iVBORw0KGgoAAAANSUhEUgAAAEAAAAAoCAIAAADBrGu+AAAAV0lEQVR42u3XMQ0AIAwEQMygDJmYwAcCWDFQpi4QLvnxh970aalthulrhLmtXwAAAAAAUoBXDj31AQAAAAByAEsMAAAA4B+wxAAAAAD+AUsMAAAA8CVgA1IFyh4dR6mSAAAAAElFTkSuQmCC'

let browser
let server

before(async () => {
  browser = await launchBrowser()
  server = await startServer({
    notes: {
      'nb.md': note('nb', 'Geology lectures', '', 'kind: folder\nsubject: Earth science\nlastPage: rocks\n'),
      'rocks.md': note('rocks', 'Igneous and sedimentary rocks', 'Compare with [Minerals](duzarer://minerals) and the [Loose notes](duzarer://loose).\n\nA [client] of the lab.', 'folder: nb\nposition: 1\n'),
      'minerals.md': note('minerals', 'Minerals', 'Back to [Rocks](duzarer://rocks).', 'folder: nb\nposition: 2\npinned: true\n'),
      'fossils.md': note('fossils', 'Fossils and the fossil record', 'Old life.', 'folder: nb\nposition: 3\n'),
      'loose.md': note('loose', 'Loose notes', 'Links to [Rocks](duzarer://rocks).', 'subject: Physics\ntags: [exam, waves, light, optics, revision]\n'),
    },
  })
  const assets = path.join(server.dataDir, 'notes', 'assets')
  mkdirSync(assets, { recursive: true })
  for (const name of ['chart.png', 'diagram.png', 'photo.png']) writeFileSync(path.join(assets, name), Buffer.from(PNG, 'base64'))
  writeFileSync(path.join(assets, 'clip.mp4'), Buffer.from('not really a video'))
  mkdirSync(artifactsDir, { recursive: true })
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

for (const theme of ['light', 'dark']) {
  for (const size of ['wide', 'compact']) {
    test(`the panels, ${size} and ${theme}`, async () => {
      await withPage(
        browser,
        `panels-${size}-${theme}`,
        async (page) => {
          const shot = (name) => page.screenshot({ path: path.join(artifactsDir, `panels-${name}-${size}-${theme}.png`) })
          assert.equal((await server.call('save_preferences', { prefs: { 'vederuzo:themeMode': theme, 'vederuzo:linksPanel': 'on', 'vederuzo:folderPanel': 'on' } })).status, 200)
          await page.goto(server.entryUrl)
          await page.getByTestId('note-list').getByText('Geology lectures', { exact: true }).click()
          await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
          await page.getByTestId('local-graph').locator('canvas').waitFor()
          await page.waitForTimeout(400)
          const listWidth = (await page.getByTestId('page-list').boundingBox()).width
          assert.equal(listWidth, size === 'compact' ? 176 : 224)
          await shot('notebook')

          for (const tab of ['elements', 'images', 'tools', 'data', 'media']) {
            await page.getByTestId(`tab-${tab}`).click()
            await page.getByTestId('sidebar-panel').locator('h2').first().waitFor()
            await page.waitForTimeout(200)
            await shot(`tab-${tab}`)
          }
          // Compact tiles stand in one column.
          await page.getByTestId('tab-elements').click()
          const tiles = page.getByTestId('elements-panel').getByRole('button')
          const [first, second] = [await tiles.nth(0).boundingBox(), await tiles.nth(1).boundingBox()]
          assert.equal(first.x === second.x, size === 'compact')
          await page.getByTestId('tab-elements').click()

          await page.getByTestId('header-title').click()
          await page.getByTestId('quick-switch').getByTestId('switch-row').first().waitFor()
          await shot('quick-switch')
          await page.keyboard.press('Escape')

          await page.getByTestId('page-row').first().hover()
          await page.getByTestId('page-row').first().getByRole('button', { name: 'More actions' }).click()
          await shot('row-menu')
          await page.keyboard.press('Escape')
          await page.getByRole('button', { name: 'Collapse the page list' }).click()
          await page.getByTestId('page-list-strip').waitFor()
          await shot('collapsed')
          await page.getByTestId('page-list-strip').getByRole('button', { name: /^Show the pages in/ }).click()
          await page.getByTestId('page-list').waitFor()

          await page.getByTestId('tab-tools').click()
          await page.getByTestId('tools-panel').getByRole('button', { name: 'Signature' }).click()
          await page.getByTestId('signature-dialog').waitFor()
          await shot('signature')
          await page.keyboard.press('Escape')

          await page.goto(server.entryUrl)
          await page.getByTestId('note-list').getByText('Loose notes', { exact: true }).click()
          await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
          await page.getByTestId('header-chips').getByRole('button').first().waitFor()
          await shot('chips')
          await page.getByTestId('details-button').click()
          await page.getByTestId('details-popover').waitFor()
          await shot('details')
        },
        { context: { viewport: { width: size === 'compact' ? 960 : 1400, height: 760 }, screen: { width: 1920, height: 1080 }, colorScheme: theme } },
      )
    })
  }
}
