// Background images reach the page through the asset route, inside the data folders only.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { launchBrowser, startServer, withPage } from './harness.mjs'

// A 2×2 red PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEklEQVR4nGP4z8DAwMDAxAAAGwcCAF3qHMsAAAAASUVORK5CYII=',
  'base64',
)

let browser
let server
before(async () => {
  browser = await launchBrowser()
  server = await startServer()
  mkdirSync(path.join(server.dataDir, 'backgrounds'), { recursive: true })
  writeFileSync(path.join(server.dataDir, 'backgrounds', 'home.png'), PNG)
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

test('the home background is shown from the backgrounds folder', async (t) => {
  const probe = await server.call('get_backgrounds')
  if (probe.status === 404) return t.skip('get_backgrounds is not in the command table')
  await withPage(browser, 'home-background', async (page) => {
    const images = []
    page.on('response', (response) => {
      if (new URL(response.url()).pathname.startsWith('/asset/'))
        images.push({ status: response.status(), type: response.headers()['content-type'] })
    })
    await page.goto(server.entryUrl)
    const layer = page.getByTestId('background-home')
    await layer.waitFor({ state: 'attached' })
    const image = await layer.locator('div').first().evaluate((el) => el.style.backgroundImage)
    assert.match(image, /^url\("\/asset\/%2F.*home\.png\?v=0"\)$/)
    await page.waitForFunction(() => performance.getEntriesByType('resource').some((e) => e.name.includes('/asset/')))
    assert.deepEqual(images, [{ status: 200, type: 'image/png' }])
  })
})

test('the asset route refuses files outside the data folders', async () => {
  await withPage(browser, 'asset-scope', async (page) => {
    await page.goto(server.entryUrl)
    const statuses = await page.evaluate(async (settings) => {
      const get = async (p) => (await fetch(`/asset/${encodeURIComponent(p)}`)).status
      return [await get('/etc/passwd'), await get(settings), await get(`${settings}/../notes/../../../../etc/hostname`)]
    }, server.settingsFile)
    assert.deepEqual(statuses, [404, 404, 404])
  })
})
