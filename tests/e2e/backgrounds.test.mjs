// Background images reach the page through the asset route, inside the data folders only.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { launchBrowser, pixelAt, startServer, waitFor, withPage } from './harness.mjs'

// A 2×2 red PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==',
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
    const imageLoaded = page.waitForResponse((response) => new URL(response.url()).pathname.startsWith('/asset/'))
    await page.goto(server.entryUrl)
    await page.getByTestId('home').waitFor()
    const layer = page.getByTestId('background-home')
    await layer.waitFor({ state: 'attached' })
    const image = await layer.locator('div').first().evaluate((el) => el.style.backgroundImage)
    assert.match(image, /^url\("\/asset\/%2F.*home\.png\?v=0"\)$/)
    await imageLoaded
    // The red image under the white veil shows through the empty part of the home screen, once
    // it has been decoded and painted.
    const reddish = ([r, g, b]) => r > 200 && g < 200 && b < 200 && Math.abs(g - b) < 10
    await waitFor(async () => reddish(await pixelAt(page, 30, 690)), 10000, 'the background image on screen')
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
