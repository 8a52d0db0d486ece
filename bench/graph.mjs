// The global graph in Chromium over generated notes: 1,000 notes with 3,000 links and 5,000
// notes with 15,000 links (each note links to three others). For each size: the time from
// opening the view to its first frame and to a settled layout, then the simulation tick and
// the whole frame (tick + draw) at the median and 95th percentile while the layout settles and
// while a node is dragged around for three seconds.
// Frame and tick times are the page's own work per animation frame; wall-clock figures suffer
// from whatever else the machine runs, so the load average is printed with them.
// Run after scripts/build.sh:  node bench/graph.mjs [sizes…]   (default: 1000 5000)
import { loadavg } from 'node:os'
import { launchBrowser, startServer } from '../tests/e2e/harness.mjs'

const sizes = process.argv.length > 2 ? process.argv.slice(2).map(Number) : [1000, 5000]
const LINKS_PER_NOTE = 3

function corpus(total) {
  let state = 12345
  const random = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0
    return state / 4294967296
  }
  const notes = {}
  for (let i = 0; i < total; i++) {
    const targets = new Set()
    while (targets.size < LINKS_PER_NOTE) {
      // Most links stay near the note, some go anywhere: clusters joined by long links.
      const j = random() < 0.8 ? (i + 1 + Math.floor(random() * 40)) % total : Math.floor(random() * total)
      if (j !== i) targets.add(j)
    }
    const body = [...targets].map((j) => `[Note ${j}](duzarer://n${j})`).join('\n\n')
    const created = new Date(Date.UTC(2024, 0, 1) + i * 3600000).toISOString().replace(/\.\d+Z$/, 'Z')
    notes[`n${i}.md`] = `---\nid: n${i}\ntitle: Note ${i}\ntags: [t${i % 25}]\ncreatedAt: ${created}\n---\n${body}\n`
  }
  return notes
}

const percentile = (values, p) => {
  if (values.length === 0) return NaN
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))]
}
const ms = (value) => `${value.toFixed(2)} ms`
const line = (label, values) =>
  console.log(`  ${label.padEnd(28)} median ${ms(percentile(values, 50)).padStart(10)}   p95 ${ms(percentile(values, 95)).padStart(10)}   (${values.length} samples)`)
const load = () => loadavg().map((l) => l.toFixed(2)).join(' ')

console.log(`Graph view benchmark — load average at start: ${load()} (2 cores, shared)`)
const browser = await launchBrowser()
try {
  for (const total of sizes) {
    const server = await startServer({ notes: corpus(total) })
    try {
      const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
      // The page's main-thread processor time, which a busy machine disturbs much less than
      // the wall clock: Chromium's metrics counted in thread time.
      const cdp = await page.context().newCDPSession(page)
      await cdp.send('Performance.enable', { timeDomain: 'threadTicks' })
      const taskTime = async () =>
        (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value * 1000
      await page.goto(server.entryUrl)
      await page.getByTestId('graph-button').waitFor()
      // The first open also loads the graph's code; time a second open, with a fresh layout.
      await page.getByTestId('graph-button').click()
      await page.getByTestId('graph-canvas').waitFor()
      await page.keyboard.press('Escape')
      await server.call('save_graph_layout', { json: '' })
      await page.reload()
      await page.getByTestId('graph-button').waitFor()

      const taskBefore = await taskTime()
      const opened = await page.evaluate(async () => {
        const start = performance.now()
        document.querySelector('[data-testid="graph-button"]').click()
        for (;;) {
          await new Promise((resolve) => setTimeout(resolve, 20))
          const canvas = document.querySelector('[data-testid="graph-canvas"]')
          const s = canvas?.graphSnapshot?.()
          if (s && s.restedAt > 0) {
            const times = canvas.graphFrameTimes(true)
            return { firstFrame: s.firstDrawAt - start, settled: s.restedAt - start, nodes: s.nodes.length, ...times }
          }
        }
      })
      const settleTask = (await taskTime()) - taskBefore
      const counts = await page.getByTestId('graph-counts').textContent()
      console.log(`\n${total} notes (${counts}); load average ${load()}`)
      console.log(`  open → first frame          ${ms(opened.firstFrame)}`)
      console.log(`  open → settled layout       ${ms(opened.settled)}`)
      console.log('  while the layout settles:')
      line('simulation tick', opened.tick)
      line('frame (tick + draw)', opened.frame)
      console.log(`  main-thread processor time per frame, on average: ${ms(settleTask / opened.frame.length)} (opening included)`)

      // Drag the node nearest the middle around a circle for three seconds.
      const box = await page.getByTestId('graph-canvas').boundingBox()
      const target = await page.evaluate(() => {
        const canvas = document.querySelector('[data-testid="graph-canvas"]')
        const s = canvas.graphSnapshot()
        const box = canvas.getBoundingClientRect()
        const mid = [box.width / 2, box.height / 2]
        let best = s.nodes[0]
        for (const n of s.nodes) if (Math.hypot(n.sx - mid[0], n.sy - mid[1]) < Math.hypot(best.sx - mid[0], best.sy - mid[1])) best = n
        return { x: box.left + best.sx, y: box.top + best.sy }
      })
      await page.mouse.move(target.x, target.y)
      await page.mouse.down()
      await page.evaluate(() => document.querySelector('[data-testid="graph-canvas"]').graphFrameTimes(true))
      const dragTaskBefore = await taskTime()
      const end = Date.now() + 3000
      for (let step = 0; Date.now() < end; step++) {
        const angle = step / 20
        await page.mouse.move(box.x + box.width / 2 + Math.cos(angle) * 150, box.y + box.height / 2 + Math.sin(angle) * 150)
      }
      const dragged = await page.evaluate(() => document.querySelector('[data-testid="graph-canvas"]').graphFrameTimes(true))
      const dragTask = (await taskTime()) - dragTaskBefore
      await page.mouse.up()
      console.log('  while dragging a node:')
      line('simulation tick', dragged.tick)
      line('frame (tick + draw)', dragged.frame)
      console.log(`  main-thread processor time per frame, on average: ${ms(dragTask / dragged.frame.length)} (pointer events included)`)
      await page.close()
    } finally {
      await server.stop()
    }
  }
} finally {
  await browser.close()
}
console.log(`\nload average at the end: ${load()}`)
