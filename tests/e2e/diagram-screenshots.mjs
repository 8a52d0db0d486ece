// Pictures of every diagram template, in the full-screen editor and in the page, light and
// dark, for looking at by eye. Not a test: run `node tests/e2e/diagram-screenshots.mjs` after a
// build; the pictures go to tests/e2e/artifacts/diagram-shots/.
import { mkdirSync } from 'node:fs'
import path from 'node:path'
import { artifactsDir, launchBrowser, startServer, withPage } from './harness.mjs'

const TEMPLATES = ['Flowchart', 'Org chart', 'Mind map', 'Process steps', 'Entity relationship']
const out = path.join(artifactsDir, 'diagram-shots')
mkdirSync(out, { recursive: true })
const blank = '```diagram\n{"v":2,"width":760,"height":460,"grid":true,"nodes":[\n],"edges":[\n]}\n```'
const notes = Object.fromEntries(
  TEMPLATES.map((name, i) => [`t${i}.md`, `---\nid: t${i}\ntitle: ${name}\nupdatedAt: 2025-03-01T09:30:05Z\n---\n${name} below.\n\n${blank}\n`]),
)

const browser = await launchBrowser()
const server = await startServer({ notes })
try {
  for (const theme of ['light', 'dark']) {
    await server.call('save_preferences', { prefs: { 'vederuzo:themeMode': theme } })
    for (const [i, name] of TEMPLATES.entries()) {
      await withPage(browser, `shot-${theme}-${i}`, async (page) => {
        await page.setViewportSize({ width: 1280, height: 800 })
        await page.goto(server.entryUrl)
        await page.getByTestId('note-list').getByText(name, { exact: true }).click()
        await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
        const block = page.getByTestId('diagram-block')
        await block.dblclick()
        await page.getByTestId('diagram-editor').waitFor()
        await page.getByTestId('diagram-templates').click()
        await page.getByRole('menuitem', { name: new RegExp(`^${name}`) }).click()
        await page.keyboard.press('Control+0')
        await page.waitForTimeout(200)
        const slug = name.toLowerCase().replace(/\s+/g, '-')
        await page.screenshot({ path: path.join(out, `${slug}-editor-${theme}.png`) })
        await page.keyboard.press('Escape')
        await page.keyboard.press('Escape')
        await page.getByTestId('diagram-editor').waitFor({ state: 'detached' })
        await block.getByTestId('diagram-drawing').waitFor()
        // The caret goes back into the text, so the block shows unselected.
        await page.locator('.ProseMirror p').first().click()
        await page.waitForTimeout(200)
        await block.screenshot({ path: path.join(out, `${slug}-inline-${theme}.png`) })
      })
    }
  }
  console.log(`Pictures in ${out}`)
} finally {
  await server.stop()
  await browser.close()
}
