// Shared pieces of the browser tests: a `duzarer serve` process on a temporary HOME, and
// Debian's Chromium driven through playwright-core (from the page's node_modules).
import { spawn } from 'node:child_process'
import { createRequire } from 'node:module'
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, existsSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { inflateSync } from 'node:zlib'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const here = path.dirname(fileURLToPath(import.meta.url))
export const repoRoot = path.resolve(here, '../..')
export const artifactsDir = path.join(here, 'artifacts')
const requireFromWeb = createRequire(path.join(repoRoot, 'web/package.json'))
const { chromium } = requireFromWeb('playwright-core')

const CHROMIUM_FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
]

/** Chromium, headless; Playwright gives every launch a fresh, empty profile folder. */
export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
  })
}

/**
 * `build/duzarer serve` with a fresh HOME (or the `home` of an earlier server, to start the
 * app again on the same data). `settings` (an object or raw text) and `notes` (file name to
 * content) are written first.
 */
export async function startServer({ settings, notes = {}, home: earlierHome, startTimeoutMs = 30000 } = {}) {
  const home = earlierHome ?? mkdtempSync(path.join(tmpdir(), 'duzarer-e2e-'))
  const dataDir = path.join(home, 'Documents', 'Duzarer')
  const settingsFile = path.join(dataDir, 'settings.json')
  if (settings !== undefined) {
    mkdirSync(dataDir, { recursive: true })
    writeFileSync(settingsFile, typeof settings === 'string' ? settings : JSON.stringify(settings))
  }
  for (const [name, content] of Object.entries(notes)) {
    mkdirSync(path.join(dataDir, 'notes'), { recursive: true })
    writeFileSync(path.join(dataDir, 'notes', name), content)
  }
  const child = spawn(path.join(repoRoot, process.env.DUZARER_BUILD_DIR ?? 'build', 'duzarer'), ['serve'], {
    env: { PATH: process.env.PATH, HOME: home },
    stdio: ['ignore', 'pipe', 'pipe'],
  })
  let output = ''
  const ready = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`duzarer serve did not start:\n${output}`)), startTimeoutMs)
    const onData = (chunk) => {
      output += chunk
      const match = output.match(/ready at (http:\/\/127\.0\.0\.1:(\d+)\/)\?token=([0-9a-f]+)/)
      if (match) {
        clearTimeout(timer)
        resolve({ url: match[1], port: Number(match[2]), token: match[3] })
      }
    }
    child.stdout.on('data', onData)
    child.stderr.on('data', (chunk) => (output += chunk))
    child.on('exit', (code) => reject(new Error(`duzarer serve exited with ${code}:\n${output}`)))
  })
  return {
    ...ready,
    home,
    dataDir,
    settingsFile,
    /** The address that hands the browser its token cookie. */
    entryUrl: `${ready.url}?token=${ready.token}`,
    readSettings: () => (existsSync(settingsFile) ? readFileSync(settingsFile, 'utf8') : null),
    /** Calls a command as the page does. */
    async call(command, args = {}) {
      const res = await fetch(`${ready.url}ipc/${command}`, {
        method: 'POST',
        headers: { 'X-Duzarer-Token': ready.token, 'Content-Type': 'application/json' },
        body: JSON.stringify(args),
      })
      return { status: res.status, body: await res.json() }
    },
    /** Stops the app; `keepHome` leaves its data for a later start. */
    async stop({ keepHome = false } = {}) {
      if (child.exitCode === null) {
        child.kill('SIGTERM')
        await new Promise((resolve) => child.once('exit', resolve))
      }
      if (!keepHome) rmSync(home, { recursive: true, force: true })
    },
  }
}

/** Waits until `check` returns a truthy value (polling), or fails after `ms`. */
/** Runs body against a server of its own, stopped afterwards whatever happens. */
export async function withServer(options, body) {
  const server = await startServer(options)
  try {
    await body(server)
  } finally {
    await server.stop()
  }
}

export async function waitFor(check, ms = 5000, what = 'condition') {
  const end = Date.now() + ms
  for (;;) {
    const value = await check()
    if (value) return value
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`)
    await new Promise((resolve) => setTimeout(resolve, 25))
  }
}

/** Records the page's calls of one command: [{ at (ms since page start), body }]. */
export function recordCalls(page, command) {
  const calls = []
  page.on('request', (request) => {
    if (request.url().endsWith(`/ipc/${command}`)) calls.push({ body: request.postDataJSON(), headers: request.headers() })
  })
  return calls
}

/**
 * The page errors that count: the logo pictures come from outside the repository and may be
 * missing from a checkout, so their 404s are left out then.
 */
const logosPresent = existsSync(path.join(repoRoot, 'web/public/img/DuzArer.svg'))
export function realErrors(errors) {
  return logosPresent ? errors : errors.filter((e) => !e.startsWith('404 /img/'))
}

/** Runs `body(page)` in a fresh context; on failure keeps a screenshot under artifacts/. */
export async function withPage(browser, name, body, { context: contextOptions } = {}) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 720 }, ...contextOptions })
  const page = await context.newPage()
  const errors = []
  page.on('pageerror', (error) => errors.push(error.message))
  // Failed loads are reported with their address below, not as the console's bare message.
  page.on('console', (message) => {
    if (message.type() === 'error' && !message.text().startsWith('Failed to load resource')) errors.push(message.text())
  })
  page.on('response', (response) => {
    if (response.status() >= 400 && !response.url().includes('/ipc/'))
      errors.push(`${response.status()} ${new URL(response.url()).pathname}`)
  })
  try {
    await body(page, errors)
  } catch (error) {
    mkdirSync(artifactsDir, { recursive: true })
    await page.screenshot({ path: path.join(artifactsDir, `${name.replace(/[^a-z0-9-]+/gi, '-')}.png`) }).catch(() => {})
    if (errors.length) error.message += `\npage errors:\n${errors.join('\n')}`
    throw error
  } finally {
    await context.close()
  }
}

/**
 * The colour [r, g, b] the page shows at (x, y), read from a one-pixel screenshot. A PNG row of
 * one pixel is its filter byte and the pixel itself: every filter predicts 0 for a lone pixel.
 */
export async function pixelAt(page, x, y) {
  const png = await page.screenshot({ clip: { x, y, width: 1, height: 1 } })
  const chunks = []
  for (let at = 8; at < png.length; ) {
    const length = png.readUInt32BE(at)
    const type = png.toString('latin1', at + 4, at + 8)
    if (type === 'IDAT') chunks.push(png.subarray(at + 8, at + 8 + length))
    at += length + 12
  }
  const row = inflateSync(Buffer.concat(chunks))
  return [row[1], row[2], row[3]]
}
