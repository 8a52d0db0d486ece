// Dragging one shape in a diagram of 300 shapes and 400 connectors, in the full-screen
// editor in Chromium. Run after scripts/build.sh:  node bench/diagram-drag.mjs [moves]
//
// Reports, per frame of the drag:
// - the page's work: the frame callback that moves the shape and redraws (script, React's
//   update, and the style and layout that follow, forced inside the callback), timed in the page;
// - the main-thread time per frame from Chromium's performance metrics (includes painting);
// - the main thread's processor time per frame (from a Chromium trace: the thread clock at two
//   marks around the drag), which a busy machine disturbs much less than the wall clock;
// - the time between frames as the page saw them (wall clock, so a busy machine shows here).
// Other developers share the machine's cores: the load average is printed with the figures.
import { readFileSync, rmSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import path from 'node:path'
import { launchBrowser, startServer } from '../tests/e2e/harness.mjs'

const moves = Number(process.argv[2] ?? 240)
const COLUMNS = 20
const ROUTES = ['straight', 'elbow', 'curved']
const KINDS = ['rect', 'rounded', 'ellipse', 'diamond', 'hexagon', 'cylinder', 'document', 'parallelogram']

function bigDiagram() {
  const nodes = Array.from({ length: 300 }, (_, i) => ({
    id: `s${i}`,
    kind: KINDS[i % KINDS.length],
    x: (i % COLUMNS) * 170,
    y: Math.floor(i / COLUMNS) * 120,
    w: 110,
    h: 60,
    text: `Step ${i}`,
    color: ['default', 'blue', 'green', 'amber', 'rose', 'violet', 'slate'][i % 7],
  }))
  const edges = []
  for (let i = 0; edges.length < 400; i++) {
    const right = i % COLUMNS < COLUMNS - 1 ? i + 1 : null
    const below = i + COLUMNS < 300 ? i + COLUMNS : null
    for (const to of [right, below]) {
      if (to !== null && edges.length < 400) {
        const n = edges.length
        edges.push({ id: `e${n}`, from: `s${i}`, to: `s${to}`, route: ROUTES[n % 3], label: n % 5 === 0 ? 'next' : '', end: n % 4 === 0 ? 'oneMany' : 'arrow' })
      }
    }
  }
  const lines = ['{"v":2,"width":900,"height":600,"grid":true,"nodes":[', nodes.map((s) => JSON.stringify(s)).join(',\n'), '],"edges":[', edges.map((e) => JSON.stringify(e)).join(',\n'), ']}']
  return { text: lines.join('\n'), edges: edges.length, nodes: nodes.length }
}

const traceFile = path.join(tmpdir(), `diagram-drag-${process.pid}.json`)
const diagram = bigDiagram()
const note = `---\nid: big\ntitle: Big diagram\nupdatedAt: 2025-03-01T09:30:05Z\n---\n\`\`\`diagram\n${diagram.text}\n\`\`\`\n`
const startLoad = loadavg()
const server = await startServer({ notes: { 'big.md': note } })
const browser = await launchBrowser()
try {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } })
  const page = await context.newPage()
  await page.goto(server.entryUrl)
  await page.getByTestId('note-list').getByText('Big diagram', { exact: true }).click()
  await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
  const block = page.getByTestId('diagram-block')
  await block.getByTestId('diagram-drawing').waitFor()
  const opened = Date.now()
  await block.dblclick()
  await page.locator('[data-testid="diagram-canvas"] [data-shape-id="s299"]').waitFor()
  const openMs = Date.now() - opened
  const counts = await page.evaluate(() => ({
    shapes: document.querySelectorAll('[data-testid="diagram-canvas"] [data-shape-id]').length,
    edges: document.querySelectorAll('[data-testid="diagram-canvas"] [data-edge-id]').length,
  }))

  // A shape in the middle, with four connectors.
  const target = page.locator('[data-testid="diagram-canvas"] [data-shape-id="s150"]')
  await target.scrollIntoViewIfNeeded()
  const box = await target.boundingBox()
  const start = { x: box.x + box.width / 2, y: box.y + box.height / 2 }

  // Every frame callback's duration, with the style and layout it causes; and the frames' spacing.
  await page.evaluate(() => {
    const original = window.requestAnimationFrame.bind(window)
    window.__work = []
    window.__frames = []
    window.requestAnimationFrame = (callback) =>
      original((time) => {
        const t0 = performance.now()
        callback(time)
        document.body.getBoundingClientRect()
        window.__work.push(performance.now() - t0)
      })
    const tick = (time) => {
      if (window.__frames.stop) return
      window.__frames.push(time)
      original(tick)
    }
    original(tick)
  })
  const cdp = await context.newCDPSession(page)
  await cdp.send('Performance.enable')
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]))

  await page.mouse.move(start.x, start.y)
  await page.mouse.down()
  await page.evaluate(() => {
    window.__work.length = 0
    window.__frames.length = 0
  })
  const before = await metrics()
  await browser.startTracing(page, { path: traceFile, categories: ['toplevel', 'blink.user_timing'] })
  await page.evaluate(() => performance.mark('drag-start'))
  const began = Date.now()
  for (let i = 1; i <= moves; i++) {
    const angle = (i / moves) * Math.PI * 4
    await page.mouse.move(start.x + Math.sin(angle) * 200 + i, start.y + Math.cos(angle) * 120 - 120)
  }
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))))
  await page.evaluate(() => performance.mark('drag-end'))
  const after = await metrics()
  const elapsed = Date.now() - began
  await browser.stopTracing()
  const events = JSON.parse(readFileSync(traceFile, 'utf8')).traceEvents
  const mark = (name) => events.find((e) => e.name === name)?.tts
  const cpu = mark('drag-end') !== undefined && mark('drag-start') !== undefined ? (mark('drag-end') - mark('drag-start')) / 1000 : null
  await page.mouse.up()
  const { work, frames } = await page.evaluate(() => {
    window.__frames.stop = true
    return { work: window.__work, frames: window.__frames }
  })
  const moved = await page.evaluate(() => document.querySelector('[data-testid="diagram-canvas"] [data-shape-id="s150"]').getAttribute('transform'))

  const stats = (values) => {
    const sorted = [...values].sort((a, b) => a - b)
    const pick = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]
    return `median ${pick(0.5).toFixed(1)} ms, p95 ${pick(0.95).toFixed(1)} ms, max ${sorted[sorted.length - 1].toFixed(1)} ms (${sorted.length} frames)`
  }
  const intervals = frames.slice(1).map((t, i) => t - frames[i])
  const drawn = work.filter((ms) => ms > 0.3)
  console.log(`load average at the start: ${startLoad.map((l) => l.toFixed(2)).join(', ')}; at the end: ${loadavg().map((l) => l.toFixed(2)).join(', ')}`)
  console.log(`diagram: ${diagram.nodes} shapes, ${diagram.edges} connectors (${counts.shapes} shapes and ${counts.edges} connectors drawn); full-screen editor open in ${openMs} ms`)
  console.log(`drag: ${moves} pointer moves in ${elapsed} ms; the shape ended at ${moved}`)
  console.log(`page work per drawn frame: ${stats(drawn)}`)
  console.log(`main-thread time per frame: ${(((after.TaskDuration - before.TaskDuration) * 1000) / Math.max(1, drawn.length)).toFixed(1)} ms (script ${(((after.ScriptDuration - before.ScriptDuration) * 1000) / Math.max(1, drawn.length)).toFixed(1)}, layout ${(((after.LayoutDuration - before.LayoutDuration) * 1000) / Math.max(1, drawn.length)).toFixed(1)}, style ${(((after.RecalcStyleDuration - before.RecalcStyleDuration) * 1000) / Math.max(1, drawn.length)).toFixed(1)})`)
  if (cpu !== null) console.log(`main-thread processor time per drawn frame: ${(cpu / Math.max(1, drawn.length)).toFixed(1)} ms (mean over the drag)`)
  console.log(`time between frames: ${stats(intervals)}`)
  await context.close()
} finally {
  rmSync(traceFile, { force: true })
  await browser.close()
  await server.stop()
}
