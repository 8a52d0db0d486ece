// The quick switch over 10,000 notes, in Chromium: for each key typed into its field, the time
// from the key press until the list for the new text is in the page and laid out (the page's
// own work for that key; painting follows in the same frame). Also the time to open it.
// Run after scripts/build.sh:  node bench/quick-switch.mjs [notes]
import { loadavg } from 'node:os'
import { launchBrowser, startServer } from '../tests/e2e/harness.mjs'
import { notebookCorpus, stamp } from './notebookCorpus.mjs'

const total = Number(process.argv[2] ?? 10000)
const { notes } = notebookCorpus(total, (i) => `---\nid: n${i}\ntitle: Note number ${i} with a longer title\nsubject: Subject ${i % 12}\nupdatedAt: ${stamp(i)}\n---\nBody ${i}\n`)

const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor((p / 100) * values.length))]

const startLoad = loadavg()
const server = await startServer({ notes })
const browser = await launchBrowser()
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
  const page = await context.newPage()
  await page.goto(server.entryUrl)
  await page.getByPlaceholder(/^Search…/).fill('Notebook 3')
  await page.getByTestId('note-list').getByText('Notebook 3', { exact: true }).click()
  await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()

  const opens = []
  const keys = []
  for (let run = 0; run < 5; run++) {
    const opened = Date.now()
    await page.keyboard.press('Control+o')
    await page.getByTestId('quick-switch').getByTestId('switch-row').first().waitFor()
    opens.push(Date.now() - opened)
    // The page times each key itself: from the key event to the list's change, laid out.
    await page.evaluate(() => {
      const box = document.querySelector('[data-testid="quick-switch"]')
      window.__keyTimes = []
      let pressedAt = null
      box.addEventListener('keydown', (event) => (pressedAt = event.timeStamp), true)
      new MutationObserver(() => {
        if (pressedAt === null) return
        void document.body.offsetHeight
        window.__keyTimes.push(performance.now() - pressedAt)
        pressedAt = null
      }).observe(box, { subtree: true, childList: true, characterData: true })
    })
    for (const key of ['n', 'o', 't', 'e', ' ', 'n', 'u', 'm', 'b', 'e', 'r', ' ', '1', '2', 'Backspace', 'Backspace', '7']) {
      await page.keyboard.press(key)
      await page.waitForTimeout(60)
    }
    keys.push(...(await page.evaluate(() => window.__keyTimes)))
    await page.keyboard.press('Escape')
  }
  const rows = 300
  console.log(`quick switch over ${total} notes (load average ${startLoad.map((l) => l.toFixed(2)).join(' ')})`)
  console.log(`  opening (list_notes and ranking, to the first row): median ${percentile(opens, 50)} ms, worst ${Math.max(...opens)} ms`)
  console.log(`  per key (${keys.length} keys; up to ${rows} rows, 40 put in the page at a time): median ${percentile(keys, 50).toFixed(1)} ms, p95 ${percentile(keys, 95).toFixed(1)} ms, worst ${Math.max(...keys).toFixed(1)} ms`)
} finally {
  await browser.close()
  await server.stop()
}
