// Opening and creating notebooks through the shell's routes.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { launchBrowser, startServer, waitFor, withPage } from './harness.mjs'

const note = (fields) =>
  `---\n${Object.entries(fields)
    .map(([k, v]) => `${k}: ${v}`)
    .join('\n')}\n---\n`

let browser
let server
before(async () => {
  browser = await launchBrowser()
  server = await startServer({
    notes: {
      'nb1.md': note({ id: 'nb1', title: 'Biology', kind: 'folder', lastPage: 'p2' }),
      'p1.md': note({ id: 'p1', title: 'Cells', folder: 'nb1', position: 1 }),
      'p2.md': note({ id: 'p2', title: 'Plants', folder: 'nb1', position: 2 }),
      'nb2.md': note({ id: 'nb2', title: 'Chemistry', kind: 'folder', lastPage: 'gone' }),
      'p3.md': note({ id: 'p3', title: 'Atoms', folder: 'nb2', position: 1 }),
      'nb3.md': note({ id: 'nb3', title: 'Empty notebook', kind: 'folder' }),
    },
  })
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

async function needs(t, command) {
  const probe = await server.call(command, command === 'save_note' ? {} : { folder: 'x', id: 'x' })
  if (probe.status === 404) {
    t.skip(`${command} is not in the command table`)
    return false
  }
  return true
}

test('opening a notebook opens its last page, else its first, else a new page in it', async (t) => {
  if (!(await needs(t, 'list_folder_pages'))) return
  await withPage(browser, 'open-notebook', async (page) => {
    await page.goto(server.entryUrl)
    const editor = page.getByTestId('editor')
    for (const [title, noteId] of [
      ['Biology', 'p2'],
      ['Chemistry', 'p3'],
      ['Empty notebook', ''],
    ]) {
      await page.getByRole('button', { name: title }).click()
      await editor.waitFor()
      assert.equal(await editor.getAttribute('data-note-id'), noteId, title)
      assert.notEqual(await editor.getAttribute('data-folder-id'), '')
      // Inside a notebook, Ctrl+N starts another new page of the same notebook.
      const folder = await editor.getAttribute('data-folder-id')
      await page.keyboard.press('Control+KeyN')
      await page.waitForFunction(() => document.querySelector('[data-testid="editor"]')?.getAttribute('data-note-id') === '')
      assert.equal(await editor.getAttribute('data-folder-id'), folder)
      await page.getByRole('button', { name: 'Back' }).click()
    }
  })
})

test('Ctrl+N in notebooks mode creates the notebook named in the dialog and starts a page in it', async (t) => {
  if (!(await needs(t, 'save_note'))) return
  await withPage(browser, 'new-notebook', async (page, errors) => {
    await page.addInitScript(() => window.localStorage.setItem('vederuzo:homeFolders', 'on'))
    await page.goto(server.entryUrl)
    // Notebooks mode titles the home screen "Kelnotebook".
    await page.getByRole('heading', { name: 'Kelnotebook' }).waitFor()
    // A slow machine: the editor mounts late, after its first instance was given up.
    const cdp = await page.context().newCDPSession(page)
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 6 })
    await page.keyboard.press('Control+KeyN')
    await page.getByRole('dialog', { name: 'New notebook' }).waitFor()
    await page.keyboard.type('Geology')
    // Enter moves from the name to the subject; Enter there creates the notebook.
    await page.keyboard.press('Enter')
    await page.keyboard.press('Enter')
    const editor = page.locator('[data-testid="editor"][data-loaded="true"]')
    await editor.waitFor()
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 })
    const folder = await editor.getAttribute('data-folder-id')
    const listed = await waitFor(async () => (await server.call('list_notes')).body.find((n) => n.id === folder), 3000, 'the notebook')
    assert.equal(listed.title, 'Geology')
    assert.equal(listed.kind, 'folder')

    // The new page takes a title and a body at once, and saves them into the notebook.
    const title = page.getByPlaceholder('Untitled')
    await title.click()
    await page.keyboard.type('Rocks')
    await page.keyboard.press('Enter')
    await page.locator('.ProseMirror:focus').waitFor()
    await page.keyboard.type('Granite is igneous.')
    const saved = await waitFor(
      async () => (await server.call('list_notes')).body.find((n) => n.title === 'Rocks' && n.folder === folder),
      5000,
      'the saved page',
    )
    const stored = await server.call('get_note', { id: saved.id })
    await waitFor(async () => (await server.call('get_note', { id: saved.id })).body.body === 'Granite is igneous.', 5000, 'the typed body')
    assert.equal(stored.status, 200)
    assert.deepEqual(errors, [])
  })
})
