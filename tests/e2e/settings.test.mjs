// The settings dialog against the real backend: opening and closing, launch at login (also
// when the system refuses it), backgrounds through the file chooser, theme, tone and
// opacities across reloads, the preference rows, and screenshots of every section.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { artifactsDir, launchBrowser, waitFor, withPage, withServer } from './harness.mjs'
import { openSettings, showSection } from './settingsDialog.mjs'

// A 2×2 red PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEklEQVR4nGP4z8DAwMDAxAAAGwcCAF3qHMsAAAAASUVORK5CYII=',
  'base64',
)

let browser
before(async () => {
  browser = await launchBrowser()
  mkdirSync(artifactsDir, { recursive: true })
})
after(async () => {
  await browser?.close()
})

const LIGHT = { settings: { 'vederuzo:themeMode': 'light' } }

test('the dialog opens on Appearance each time and closes with Escape, a click outside and its close button', async () => {
  await withServer(LIGHT, async (server) => {
    await withPage(browser, 'settings-open-close', async (page) => {
      await page.goto(server.entryUrl)
      let dialog = await openSettings(page)
      assert.equal(await dialog.getByTestId('settings-version').textContent(), 'Duzarer v1.1.0')
      const nav = dialog.getByRole('navigation', { name: 'Settings' })
      const entries = await nav.getByRole('button').allTextContents()
      assert.deepEqual(entries, ['Appearance', 'Preferences', 'Storage', 'Sync', 'Updates', 'About'])
      // The dialog is 30 rem high.
      assert.equal(Math.round((await dialog.boundingBox()).height), 480)
      await showSection(dialog, 'About')
      await dialog.getByTestId('settings-about').getByText('Version 1.1.0').waitFor()
      await page.keyboard.press('Escape')
      await dialog.waitFor({ state: 'detached' })

      dialog = await openSettings(page)
      await dialog.getByTestId('settings-appearance').waitFor()
      await page.mouse.click(5, 5)
      await dialog.waitFor({ state: 'detached' })

      // Ctrl+, on the home screen.
      await page.keyboard.press('Control+Comma')
      await dialog.waitFor()
      await dialog.getByRole('button', { name: 'Close settings' }).click()
      await dialog.waitFor({ state: 'detached' })
      // Keys typed while it was open never reached the home search.
      await openSettings(page)
      await page.keyboard.type('abc')
      await page.keyboard.press('Escape')
      await dialog.waitFor({ state: 'detached' })
      assert.equal(await page.getByRole('searchbox', { name: 'Search' }).inputValue(), '')
    })
  })
})

test('opened from the editor, Escape closes the settings and leaves the page open', async () => {
  await withServer(LIGHT, async (server) => {
    await withPage(browser, 'settings-from-editor', async (page) => {
      await page.goto(server.entryUrl)
      await page.getByRole('button', { name: 'New note' }).click()
      const editor = page.getByTestId('editor')
      await editor.waitFor()
      const dialog = await openSettings(page)
      await page.keyboard.press('Escape')
      await dialog.waitFor({ state: 'detached' })
      await page.waitForTimeout(200)
      assert.equal(await editor.count(), 1)
    })
  })
})

test('launch at login: a refused change turns the switch back off; an accepted one stays and is read again', async () => {
  await withServer(LIGHT, async (server) => {
    // A plain file where the autostart folder belongs: the entry cannot be written.
    const configDir = path.join(server.home, '.config')
    mkdirSync(configDir, { recursive: true })
    writeFileSync(path.join(configDir, 'autostart'), 'not a folder')
    const refused = await server.call('set_autostart', { enabled: true })
    assert.notEqual(refused.status, 200, 'the backend should refuse')

    await withPage(browser, 'settings-autostart', async (page) => {
      await page.goto(server.entryUrl)
      let dialog = await openSettings(page)
      await showSection(dialog, 'Preferences')
      const toggle = dialog.getByRole('switch', { name: 'Toggle start on system startup' })
      await waitFor(async () => !(await toggle.isDisabled()), 5000, 'get_autostart')
      assert.equal(await toggle.getAttribute('aria-checked'), 'false')
      const answer = page.waitForResponse((response) => response.url().endsWith('/ipc/set_autostart'))
      await toggle.click()
      assert.notEqual((await answer).status(), 200)
      await waitFor(async () => (await toggle.getAttribute('aria-checked')) === 'false' && !(await toggle.isDisabled()), 5000, 'the switch turned back')

      // With the folder writable again the change is kept, and reopening reads it back.
      rmSync(path.join(configDir, 'autostart'))
      await toggle.click()
      await waitFor(() => existsSync(path.join(configDir, 'autostart', 'Duzarer.desktop')), 5000, 'the autostart entry')
      assert.equal(await toggle.getAttribute('aria-checked'), 'true')
      await page.keyboard.press('Escape')
      await dialog.waitFor({ state: 'detached' })
      dialog = await openSettings(page)
      await showSection(dialog, 'Preferences')
      await waitFor(async () => (await toggle.getAttribute('aria-checked')) === 'true', 5000, 'the switch read as on')
    })
  })
})

test('choosing a home background shows it behind the home screen at once; Remove takes it away', async () => {
  await withServer(LIGHT, async (server) => {
    await withPage(browser, 'settings-background', async (page) => {
      await page.goto(server.entryUrl)
      await page.getByTestId('home').waitFor()
      assert.equal(await page.getByTestId('background-home').count(), 0)
      const dialog = await openSettings(page)
      const row = dialog.getByTestId('background-row-home')
      const chooser = page.waitForEvent('filechooser')
      const imageLoaded = page.waitForResponse((response) => decodeURIComponent(response.url()).includes('/backgrounds/home.png'))
      await row.getByRole('button', { name: 'Choose…' }).click()
      await (await chooser).setFiles({ name: 'Sunset.PNG', mimeType: 'image/png', buffer: PNG })
      await row.getByRole('button', { name: 'Change…' }).waitFor()

      const layer = page.getByTestId('background-home')
      await layer.waitFor({ state: 'attached' })
      const image = await layer.locator('div').first().evaluate((el) => el.style.backgroundImage)
      assert.match(image, /home\.png\?v=\d+"\)$/)
      assert.deepEqual(readFileSync(path.join(server.dataDir, 'backgrounds', 'home.png')), PNG)
      // The picture really loads.
      assert.equal((await imageLoaded).status(), 200)
      assert.match(await dialog.getByTestId('background-preview-home').evaluate((el) => el.style.backgroundImage), /home\.png/)
      // The editor slot stays empty.
      assert.equal(await dialog.getByTestId('background-row-editor').getByRole('button', { name: 'Choose…' }).count(), 1)
      await page.screenshot({ path: path.join(artifactsDir, 'settings-background-light.png') })
      // Over the image the home screen paints no background of its own, so the image shows.
      const homeColor = () => page.getByTestId('home').evaluate((el) => getComputedStyle(el).backgroundColor)
      assert.equal(await homeColor(), 'rgba(0, 0, 0, 0)')
      await page.keyboard.press('Escape')
      await dialog.waitFor({ state: 'detached' })
      await page.screenshot({ path: path.join(artifactsDir, 'home-with-background-light.png') })
      await openSettings(page)

      const remove = row.getByRole('button', { name: 'Remove' })
      assert.equal(await remove.getAttribute('title'), 'Remove the home background')
      await remove.click()
      await layer.waitFor({ state: 'detached' })
      await row.getByRole('button', { name: 'Choose…' }).waitFor()
      assert.equal(existsSync(path.join(server.dataDir, 'backgrounds', 'home.png')), false)
      assert.equal(await homeColor(), 'rgb(255, 255, 255)')
    })
  })
})

test('an image from the gallery becomes the editor background', async () => {
  await withServer(LIGHT, async (server) => {
    const stored = await server.call('save_asset', { data: [...PNG], ext: 'png' })
    assert.equal(stored.status, 200)
    await withPage(browser, 'settings-gallery', async (page) => {
      await page.goto(server.entryUrl)
      const dialog = await openSettings(page)
      const row = dialog.getByTestId('background-row-editor')
      const fromGallery = row.getByRole('button', { name: 'From gallery…' })
      assert.equal(await fromGallery.getAttribute('title'), 'Pick from images already uploaded into a page')
      await fromGallery.click()
      const gallery = page.getByRole('dialog', { name: 'Choose an uploaded image' })
      await gallery.getByRole('button', { name: stored.body.slice(stored.body.lastIndexOf('/') + 1) }).click()
      await gallery.waitFor({ state: 'detached' })
      await row.getByRole('button', { name: 'Change…' }).waitFor()
      assert.deepEqual(readFileSync(path.join(server.dataDir, 'backgrounds', 'editor.png')), PNG)
      // Escape closes the gallery alone, then the settings.
      await fromGallery.click()
      await gallery.waitFor()
      await page.keyboard.press('Escape')
      await gallery.waitFor({ state: 'detached' })
      assert.equal(await dialog.isVisible(), true)
      await page.keyboard.press('Escape')
      await dialog.waitFor({ state: 'detached' })
      await page.getByRole('button', { name: 'New note' }).click()
      await page.getByTestId('background-editor').waitFor({ state: 'attached' })
    })
  })
})

test('theme, tone and opacity apply at once and survive a reload and a fresh profile', async () => {
  await withServer(LIGHT, async (server) => {
    const look = (page) =>
      page.evaluate(() => ({
        dark: document.documentElement.classList.contains('dark'),
        accent: document.documentElement.style.getPropertyValue('--accent-600'),
        home: document.documentElement.style.getPropertyValue('--home-opacity'),
        page: document.documentElement.style.getPropertyValue('--page-opacity'),
      }))
    const expected = { dark: true, accent: '13 148 136', home: '0.7', page: '0.5' }
    await withPage(browser, 'settings-appearance', async (page) => {
      await page.goto(server.entryUrl)
      const dialog = await openSettings(page)
      await dialog.getByRole('radio', { name: 'Dark' }).click()
      await dialog.getByRole('radio', { name: 'Teal' }).click()
      const home = dialog.getByRole('slider', { name: 'Home page opacity' })
      await home.focus()
      await page.keyboard.press('Home')
      for (let i = 0; i < 20; i++) await page.keyboard.press('ArrowRight')
      const pageSlider = dialog.getByRole('slider', { name: 'Page opacity', exact: true })
      await pageSlider.focus()
      await page.keyboard.press('Home')
      assert.deepEqual(await look(page), expected)
      assert.equal(await dialog.getByText('70%').count(), 1)
      await waitFor(() => {
        const saved = JSON.parse(server.readSettings() ?? '{}')
        return saved['vederuzo:homeOpacity'] === '70' && saved['vederuzo:pageOpacity'] === '50' && saved['vederuzo:accent'] === 'teal'
      }, 3000, 'the saved appearance')
      await page.reload()
      await page.getByTestId('home').waitFor()
      assert.deepEqual(await look(page), expected)
    })
    await withPage(browser, 'settings-appearance-fresh', async (page) => {
      await page.goto(server.entryUrl)
      await page.getByTestId('home').waitFor()
      assert.deepEqual(await look(page), expected)
      const dialog = await openSettings(page)
      assert.equal(await dialog.getByRole('radio', { name: 'Teal' }).getAttribute('aria-checked'), 'true')
      assert.equal(await dialog.getByRole('slider', { name: 'Home page opacity' }).inputValue(), '70')
    })
  })
})

test('the preference rows store their values and the editor follows them', async () => {
  await withServer(LIGHT, async (server) => {
    await withPage(browser, 'settings-preferences', async (page) => {
      await page.goto(server.entryUrl)
      await page.evaluate(() => {
        window.linksEvents = 0
        window.addEventListener('vederuzo:linksPanelChanged', () => window.linksEvents++)
      })
      const stored = (key) => page.evaluate((k) => window.localStorage.getItem(k), key)
      const dialog = await openSettings(page)
      await showSection(dialog, 'Preferences')
      const names = await dialog.getByRole('switch').evaluateAll((els) => els.map((el) => el.getAttribute('aria-label')))
      assert.deepEqual(names, [
        'Toggle start on system startup',
        'Toggle auto-save',
        'Toggle show editor toolbar',
        'Toggle slash commands',
        'Toggle links sidebar',
        'Toggle wrap new notes by default',
      ])

      await dialog.getByRole('radio', { name: '50%' }).click()
      assert.equal(await stored('vederuzo:startupWindow'), 'half')
      await dialog.getByRole('switch', { name: 'Toggle auto-save' }).click()
      assert.equal(await stored('vederuzo:autoSave'), 'off')
      await dialog.getByRole('switch', { name: 'Toggle links sidebar' }).click()
      assert.equal(await stored('vederuzo:linksPanel'), 'on')
      assert.equal(await page.evaluate(() => window.linksEvents), 1)
      await dialog.getByRole('switch', { name: 'Toggle wrap new notes by default' }).click()
      assert.equal(await stored('vederuzo:defaultWrap'), 'off')

      // The font picker: search, then Enter.
      await dialog.getByTestId('default-font-picker').click()
      await page.keyboard.type('merri')
      await page.keyboard.press('Enter')
      assert.equal(await stored('vederuzo:defaultFont'), 'Merriweather')
      assert.equal(await dialog.getByTestId('default-font-picker').textContent(), 'Merriweather▾')
      // Escape in the picker closes only the menu.
      await dialog.getByTestId('default-language-picker').click()
      const menu = page.getByTestId('default-language-picker-menu')
      // Favourites come first: English (US) and English (UK) by default.
      assert.deepEqual((await menu.getByRole('option').allTextContents()).slice(0, 2), ['English (US)★', 'English (UK)★'])
      await menu.getByRole('button', { name: 'Favorite German' }).click()
      assert.deepEqual(JSON.parse(await stored('vederuzo:favoriteLanguages')), ['en', 'en-GB', 'de'])
      await page.keyboard.press('Escape')
      await menu.waitFor({ state: 'detached' })
      assert.equal(await dialog.isVisible(), true)
      await dialog.getByTestId('default-language-picker').click()
      await page.keyboard.type('zzz')
      await menu.getByText('No matches').waitFor()
      await page.keyboard.press('Escape')
      await page.keyboard.press('Escape')
      await dialog.waitFor({ state: 'detached' })

      // A new page: no auto-save, so the Save button shows; the default font applies.
      await page.getByRole('button', { name: 'New note' }).click()
      await page.getByTestId('save-button').waitFor()
      assert.equal(await page.getByTestId('font-picker').textContent(), 'Merriweather▾')
      // Turning auto-save back on from the editor shows at once.
      const again = await openSettings(page)
      await showSection(again, 'Preferences')
      await again.getByRole('switch', { name: 'Toggle auto-save' }).click()
      await page.keyboard.press('Escape')
      await page.getByTestId('autosave-on').waitFor()
    })
  })
})

test('screenshots of every section, light and dark', async () => {
  await withServer(LIGHT, async (server) => {
    mkdirSync(path.join(server.dataDir, 'backgrounds'), { recursive: true })
    writeFileSync(path.join(server.dataDir, 'backgrounds', 'home.png'), PNG)
    await withPage(browser, 'settings-screenshots', async (page) => {
      await page.goto(server.entryUrl)
      for (const theme of ['Light', 'Dark']) {
        const dialog = await openSettings(page)
        await dialog.getByRole('radio', { name: theme }).click()
        const sections = await dialog.getByRole('navigation', { name: 'Settings' }).getByRole('button').allTextContents()
        for (const section of sections) {
          await showSection(dialog, section)
          await page.waitForTimeout(150)
          await page.screenshot({ path: path.join(artifactsDir, `settings-${section.toLowerCase()}-${theme.toLowerCase()}.png`) })
          // The rows below the fold too.
          const scrolled = await dialog.getByTestId('settings-content').evaluate((el) => {
            el.scrollTop = el.scrollHeight
            return el.scrollTop > 0
          })
          if (scrolled) await page.screenshot({ path: path.join(artifactsDir, `settings-${section.toLowerCase()}-end-${theme.toLowerCase()}.png`) })
        }
        await showSection(dialog, 'Preferences')
        await dialog.getByTestId('default-font-picker').click()
        await page.waitForTimeout(150)
        await page.screenshot({ path: path.join(artifactsDir, `settings-font-picker-${theme.toLowerCase()}.png`) })
        await page.keyboard.press('Escape')
        await page.keyboard.press('Escape')
        await dialog.waitFor({ state: 'detached' })
      }
    })
  })
})
