// The home grid with 10,000 notes, in Chromium: time from opening the page to the first
// cards shown, and the frame times while the grid scrolls.
// Frame times are wall-clock and suffer from whatever else the machine runs, so the bench also
// reports the page's own main-thread work per frame (Chromium's performance metrics) and the
// load average at the start.
// Run after scripts/build.sh:  node bench/home-grid.mjs [notes]
import { loadavg } from 'node:os'
import { launchBrowser, startServer } from '../tests/e2e/harness.mjs'
import { notebookCorpus, stamp } from './notebookCorpus.mjs'

const total = Number(process.argv[2] ?? 10000)
const { notes, notebooks, loose } = notebookCorpus(total, (i) =>
  `---\nid: n${i}\ntitle: Note number ${i} with a longer title to wrap\nsubject: Subject ${i % 12}\ntags: [t${i % 7}, t${i % 5}]\nupdatedAt: ${stamp(i)}\n---\nBody ${i}\n`)

const startLoad = loadavg()
const server = await startServer({ notes })
const browser = await launchBrowser()
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
  const page = await context.newPage()
  const opens = []
  for (let run = 0; run < 3; run++) {
    await page.goto(server.entryUrl)
    const handle = await page.waitForFunction(() => document.querySelector('[data-card-id]') && performance.now(), null, {
      polling: 'raf',
      timeout: 30000,
    })
    opens.push(await handle.jsonValue())
  }
  const cards = await page.evaluate(() => document.querySelectorAll('[data-card-id]').length)
  const cdp = await context.newCDPSession(page)
  await cdp.send('Performance.enable')
  const metrics = async () =>
    Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]))
  const before = await metrics()

  // Scroll the grid by 40 px every frame for 4 s and time each frame.
  const frames = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const scroller = document.querySelector('[data-testid="home-scroll"]')
        const deltas = []
        let last = performance.now()
        const end = last + 4000
        const step = (now) => {
          deltas.push(now - last)
          last = now
          scroller.scrollTop += 40
          if (now < end) requestAnimationFrame(step)
          else resolve({ deltas, scrollTop: scroller.scrollTop, height: scroller.scrollHeight })
        }
        requestAnimationFrame(step)
      }),
  )
  const after = await metrics()
  const sorted = [...frames.deltas.slice(1)].sort((a, b) => a - b)
  const pick = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]
  const mean = sorted.reduce((a, b) => a + b, 0) / sorted.length
  const perFrame = (name) => (((after[name] - before[name]) * 1000) / frames.deltas.length).toFixed(1)
  console.log(`load average at the start: ${startLoad.map((l) => l.toFixed(2)).join(', ')}`)
  console.log(`notes: ${total} (${notebooks} notebooks, ${loose} loose pages); cards in the DOM: ${cards}`)
  console.log(`open to first cards: ${opens.map((t) => `${t.toFixed(0)} ms`).join(', ')}`)
  console.log(
    `scroll frames: ${sorted.length}, mean ${mean.toFixed(1)} ms, median ${pick(0.5).toFixed(1)} ms, p95 ${pick(0.95).toFixed(1)} ms, max ${sorted[sorted.length - 1].toFixed(1)} ms; scrolled ${frames.scrollTop} of ${frames.height} px`,
  )
  console.log(
    `main-thread work per scroll frame: ${perFrame('TaskDuration')} ms (script ${perFrame('ScriptDuration')}, layout ${perFrame('LayoutDuration')}, style ${perFrame('RecalcStyleDuration')})`,
  )
  await context.close()
} finally {
  await browser.close()
  await server.stop()
}
