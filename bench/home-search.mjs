// The home search over 100,000 notes, in Chromium: queries typed into the search field with
// key events, and for each the time from the search's request (sent once the typing pause
// ends) until the frame that paints the results: the grid shows only notes found and the
// counts say how many of all are shown. The full listing is fetched once when the page opens
// and kept between keystrokes.
// Run after scripts/build.sh:  node bench/home-search.mjs [notes]
import { loadavg } from 'node:os'
import { launchBrowser, startServer } from '../tests/e2e/harness.mjs'
import { notebookCorpus, stamp } from './notebookCorpus.mjs'

const total = Number(process.argv[2] ?? 100000)
const { notes, loose } = notebookCorpus(
  total,
  (i) =>
    `---\nid: n${i}\ntitle: Note number ${i} with a longer title\nsubject: Subject ${i % 12}\ntags: [t${i % 7}]\nupdatedAt: ${stamp(i)}\n---\nBody ${i}\n`,
)
// From one note to nearly all of them, and filters.
const queries = [`number ${Math.floor(loose * 0.86)}`, 'number 5', '#t3', '$subject 4', 'longer title']
const rounds = 5

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor((p / 100) * values.length))]

const startLoad = loadavg()
const server = await startServer({ notes, startTimeoutMs: 180000 })
const browser = await launchBrowser()
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
  const page = await context.newPage()
  // The page's own clock at the moment each search is asked for.
  await page.addInitScript(() => {
    const fetch = window.fetch
    window.fetch = (input, init) => {
      const url = typeof input === 'string' ? input : input instanceof Request ? input.url : String(input)
      if (url.endsWith('/ipc/search_notes')) window.__searchAt = performance.now()
      return fetch(input, init)
    }
  })
  const opened = Date.now()
  await page.goto(server.entryUrl)
  await page.locator('[data-card-id]').first().waitFor({ timeout: 120000 })
  const openMs = Date.now() - opened
  const field = page.getByPlaceholder(/^Search…/)

  const times = Object.fromEntries(queries.map((q) => [q, []]))
  const hitCounts = {}
  for (let round = 0; round < rounds; round++) {
    for (const query of queries) {
      await field.fill('')
      await page.locator('[data-card-id]').first().waitFor()
      await page.waitForTimeout(300)
      await field.click()
      // Every frame after the request, the cards the grid shows.
      await page.evaluate(() => {
        window.__searchAt = null
        window.__frames = []
        window.__stop = false
        const record = (now) => {
          if (window.__searchAt !== null) {
            const ids = [...document.querySelectorAll('[data-testid="note-list"] [data-card-id]')].map((e) => e.dataset.cardId)
            const counts = document.querySelector('[data-testid="counts"]')?.textContent ?? ''
            window.__frames.push({ t: now - window.__searchAt, ids, filtered: counts.includes(' of ') })
          }
          if (!window.__stop) requestAnimationFrame(record)
        }
        requestAnimationFrame(record)
      })
      const request = page.waitForRequest((r) => r.url().endsWith('/ipc/search_notes'), { timeout: 30000 })
      for (const key of query) await page.keyboard.type(key, { delay: 40 })
      // The same search, asked again with the page's own arguments: what the grid must show.
      const found = new Set((await server.call('search_notes', (await request).postDataJSON())).body.map((note) => note.id))
      hitCounts[query] = found.size
      let ms = null
      for (let tries = 0; ms === null && tries < 600; tries++) {
        ms = await page.evaluate(
          (ids) => {
            const expected = new Set(ids)
            const frame = window.__frames.find((f) => f.filtered && f.ids.length > 0 && f.ids.every((id) => expected.has(id)))
            return frame ? frame.t : null
          },
          [...found],
        )
        if (ms === null) await page.waitForTimeout(50)
      }
      await page.evaluate(() => (window.__stop = true))
      if (ms === null) throw new Error(`the results of "${query}" never showed`)
      times[query].push(ms)
    }
  }
  const all = Object.values(times).flat()
  console.log(`home search over ${total} notes (load average at the start ${startLoad.map((l) => l.toFixed(2)).join(' ')}, at the end ${loadavg().map((l) => l.toFixed(2)).join(' ')})`)
  console.log(`  opening the page to the first cards (the whole listing fetched once): ${openMs} ms`)
  for (const query of queries)
    console.log(`  "${query}" (${hitCounts[query]} found): median ${median(times[query]).toFixed(1)} ms, worst ${Math.max(...times[query]).toFixed(1)} ms`)
  console.log(`  from the search's request to the results on screen, ${all.length} searches: median ${median(all).toFixed(1)} ms, p95 ${percentile(all, 95).toFixed(1)} ms   target < 100 ms`)
} finally {
  await browser.close()
  await server.stop()
}
