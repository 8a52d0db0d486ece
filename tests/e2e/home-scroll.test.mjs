// Coming back to the home screen: the grid where it was, and the card just edited in the middle.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { launchBrowser, startServer, withPage } from './harness.mjs'

// Sixty pages; "Target" sits among them and stays there when saved now (the ones above are newer).
const notes = {}
for (let i = 0; i < 60; i++) {
  const year = i < 20 ? 2099 : 2000
  const id = i === 20 ? 'target' : `n${String(i).padStart(2, '0')}`
  const updatedAt = i === 20 ? '2020-01-01T00:00:00Z' : `${year}-01-01T00:${String(59 - i).padStart(2, '0')}:00Z`
  notes[`${id}.md`] = `---\nid: ${id}\ntitle: ${i === 20 ? 'Target' : `Page ${i}`}\nupdatedAt: ${updatedAt}\n---\n`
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

const geometry = (page) =>
  page.evaluate(() => {
    const scroller = document.querySelector('[data-testid="home-scroll"]')
    const card = document.querySelector('[data-card-id="target"]')?.getBoundingClientRect()
    const box = scroller.getBoundingClientRect()
    return {
      scrollTop: scroller.scrollTop,
      cardCentre: card ? card.top + card.height / 2 - box.top : null,
      viewCentre: scroller.clientHeight / 2,
    }
  })

async function openTargetAndComeBack(page, whileAway) {
  await page.getByRole('button', { name: 'Target', exact: true }).click()
  await page.getByTestId('editor').waitFor()
  await whileAway()
  await page.getByRole('button', { name: 'Back' }).click()
  await page.getByTestId('note-list').waitFor()
  await page.waitForFunction(() => document.querySelector('[data-card-id="target"]'))
}

test('coming back restores the scroll offset; after the page was edited its card is centred', async () => {
  await withPage(browser, 'home-scroll-restore', async (page) => {
    await page.goto(server.entryUrl)
    await page.getByTestId('note-list').waitFor()
    // Scroll so that the card shows near the top of the grid, in view but not centred.
    await page.waitForFunction(() => document.querySelector('[data-card-id="target"]'))
    const start = await page.evaluate(() => {
      const scroller = document.querySelector('[data-testid="home-scroll"]')
      const card = document.querySelector('[data-card-id="target"]').getBoundingClientRect()
      scroller.scrollTop += card.top - scroller.getBoundingClientRect().top - 30
      return scroller.scrollTop
    })
    await page.waitForTimeout(100)

    await openTargetAndComeBack(page, async () => {})
    const unchanged = await geometry(page)
    assert.equal(unchanged.scrollTop, start)

    await openTargetAndComeBack(page, async () => {
      // A save a second later gives the page a new updatedAt.
      await new Promise((resolve) => setTimeout(resolve, 1100))
      const saved = await server.call('save_note', { input: { id: 'target', title: 'Target', body: 'edited' } })
      assert.equal(saved.status, 200)
    })
    const centred = await geometry(page)
    assert.ok(Math.abs(centred.cardCentre - centred.viewCentre) < 2, JSON.stringify(centred))
  })
})
