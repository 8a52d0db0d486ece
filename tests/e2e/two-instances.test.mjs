// Two running instances side by side in one browser: each keeps its own token cookie, so the
// page of the first still loads its files and pictures after the second has been opened.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { launchBrowser, realErrors, startServer } from './harness.mjs'

const PIXEL = [137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0, 31,
  21, 196, 137, 0, 0, 0, 13, 73, 68, 65, 84, 120, 156, 99, 248, 15, 4, 0, 9, 251, 3, 253, 227, 85, 242, 156, 0, 0, 0, 0,
  73, 69, 78, 68, 174, 66, 96, 130]

let browser
const servers = []

before(async () => {
  browser = await launchBrowser()
  for (const title of ['First instance', 'Second instance']) {
    const server = await startServer({ notes: { 'n.md': `---\nid: n\ntitle: ${title}\n---\n` } })
    servers.push(server)
    const saved = await server.call('set_background', { slot: 'home', data: PIXEL, ext: 'png' })
    server.picture = `/asset/${encodeURIComponent(saved.body)}`
  }
})
after(async () => {
  for (const server of servers) await server.stop()
  await browser?.close()
})

test('two instances in one browser both keep working', async () => {
  const context = await browser.newContext()
  try {
    const pages = []
    for (const server of servers) {
      const page = await context.newPage()
      const errors = []
      page.on('response', (r) => r.status() >= 400 && !r.url().includes('/ipc/') && errors.push(`${r.status()} ${r.url()}`))
      await page.goto(server.entryUrl)
      pages.push({ page, errors, server })
    }
    const names = (await context.cookies()).map((c) => c.name).sort()
    assert.deepEqual(names, servers.map((s) => `duzarer_token_${s.port}`).sort())

    // The first page, opened before the second, goes on loading what the cookie opens.
    for (const { page, errors, server } of pages) {
      await page.reload()
      await page.getByTestId('note-list').getByText(server === servers[0] ? 'First instance' : 'Second instance').waitFor()
      const picture = await page.evaluate(async (url) => (await fetch(url)).status, server.picture)
      assert.equal(picture, 200, `picture of the instance on port ${server.port}`)
      assert.deepEqual(realErrors(errors), [])
    }
  } finally {
    await context.close()
  }
})
