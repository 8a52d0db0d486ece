// Diagrams in Chromium: inserting one from the slash menu, drawing in the full-screen editor,
// the stored fence, reloading, the inline block's handles and keys, and the picture exports.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync, readFileSync, readdirSync } from 'node:fs'
import path from 'node:path'
import { launchBrowser, startServer, waitFor, withPage } from './harness.mjs'

const note = (id, title, body) => `---\nid: ${id}\ntitle: ${title}\nupdatedAt: 2025-03-01T09:30:05Z\n---\n${body}\n`
const erFence = [
  '```diagram',
  '{"v":2,"width":600,"height":320,"grid":true,"nodes":[',
  '{"id":"customer","kind":"entity","x":40,"y":40,"w":190,"text":"Customer","color":"blue","fields":[{"name":"id","type":"int","key":"PK"}]},',
  '{"id":"order","kind":"entity","x":340,"y":40,"w":190,"text":"Order","color":"green","fields":[{"name":"id","type":"int","key":"PK"}]}',
  '],"edges":[',
  '{"id":"places","from":"customer","to":"order","start":"one","end":"zeroMany","route":"elbow","dashed":false,"label":"places","fromPort":"e","toPort":"w"}',
  ']}',
  '```',
].join('\n')

let browser
let server

before(async () => {
  browser = await launchBrowser()
  server = await startServer({
    notes: {
      'er.md': note('er', 'Schema page', `Before the drawing\n\n${erFence}\n\nAfter the drawing`),
      'keys.md': note('keys', 'Keys page', erFence),
    },
  })
  mkdirSync(path.join(server.home, 'Downloads'), { recursive: true })
})
after(async () => {
  await server?.stop()
  await browser?.close()
})

const noteFile = (id) => readFileSync(path.join(server.dataDir, 'notes', `${id}.md`), 'utf8')
const fence = (text) => /```diagram\n([\s\S]*?)\n```/.exec(text)?.[1]

async function openNote(page, title) {
  await page.goto(server.entryUrl)
  await page.getByTestId('note-list').getByText(title, { exact: true }).click()
  await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
}

/** The centre of an element on screen. */
async function centre(locator) {
  const box = await locator.boundingBox()
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 }
}

const shape = (page, id) => page.locator(`[data-testid="diagram-canvas"] [data-shape-id="${id}"]`)

test('a diagram drawn in the full-screen editor is stored as a fenced block and reads back the same', async () => {
  await withPage(browser, 'diagram-draw', async (page, errors) => {
    await page.goto(server.entryUrl)
    await page.getByRole('button', { name: 'New note' }).click()
    await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
    await page.getByTestId('title-input').fill('Drawn page')
    await page.getByTestId('title-input').press('Shift+Enter')
    await page.keyboard.type('/diagram')
    await page.getByTestId('slash-menu').waitFor()
    await page.keyboard.press('Enter')
    const block = page.getByTestId('diagram-block')
    await block.getByText('Empty diagram').waitFor()
    await block.dblclick()
    const editor = page.getByTestId('diagram-editor')
    await editor.waitFor()

    // A click in the palette adds a shape at the view's centre; typing replaces its text.
    await page.getByTestId('diagram-palette').getByRole('button', { name: 'Rectangle', exact: true }).click()
    await shape(page, 'n1').waitFor()
    await page.keyboard.type('Start')
    await page.keyboard.press('Enter')
    await shape(page, 'n1').getByText('Start').waitFor()

    // A drag from the palette drops a shape where it lands.
    const canvas = page.getByTestId('diagram-canvas')
    const canvasBox = await canvas.boundingBox()
    await page
      .getByTestId('diagram-palette')
      .getByRole('button', { name: 'Ellipse', exact: true })
      .dragTo(canvas, { targetPosition: { x: canvasBox.width / 2 + 220, y: canvasBox.height / 2 + 120 } })
    await shape(page, 'n2').waitFor()

    // Hovering the first shape shows its ports; dragging one onto the second connects them.
    // The pointer travels there as a hand moves it: right after the palette's drag and drop,
    // Chromium may drop a single move's hover.
    const from = await centre(shape(page, 'n1'))
    await page.mouse.move(from.x, from.y, { steps: 5 })
    const port = page.locator('[data-handle="port"][data-port="e"]')
    await port.waitFor()
    const portAt = await centre(port)
    const to = await centre(shape(page, 'n2'))
    await page.mouse.move(portAt.x, portAt.y)
    await page.mouse.down()
    await page.mouse.move((portAt.x + to.x) / 2, (portAt.y + to.y) / 2, { steps: 4 })
    await page.mouse.move(to.x, to.y, { steps: 4 })
    await page.mouse.up()
    await page.locator('[data-testid="diagram-canvas"] [data-edge-id="e1"]').waitFor()

    // Double-click edits a shape's text; undo and redo step through the change.
    await shape(page, 'n2').dblclick()
    const textBox = page.getByTestId('diagram-text-editor')
    await textBox.waitFor()
    await page.keyboard.press('Control+a')
    await page.keyboard.type('Finish')
    await page.keyboard.press('Enter')
    await shape(page, 'n2').getByText('Finish').waitFor()
    await page.keyboard.press('Control+z')
    await shape(page, 'n2').getByText('Finish').waitFor({ state: 'detached' })
    await page.keyboard.press('Control+y')
    await shape(page, 'n2').getByText('Finish').waitFor()

    // Escape clears the selection, then leaves the full-screen editor.
    await page.keyboard.press('Escape')
    assert.equal(await editor.count(), 1)
    await page.keyboard.press('Escape')
    await editor.waitFor({ state: 'detached' })
    const drawing = block.getByTestId('diagram-drawing')
    await drawing.waitFor()
    const shownBefore = await drawing.innerHTML()

    const id = await waitFor(async () => (await server.call('list_notes')).body.find((n) => n.title === 'Drawn page')?.id, 5000, 'the saved page')
    const stored = await waitFor(() => {
      const text = fence(noteFile(id))
      return text && text.includes('"Finish"') && text.includes('"edges":[\n{') ? text : null
    }, 5000, 'the fence with the drawing')
    const lines = stored.split('\n')
    assert.match(lines[0], /^\{"v":2,"width":600,"height":420,"grid":true,"nodes":\[$/)
    assert.match(lines[1], /^\{"id":"n1","kind":"rect",.*"text":"Start".*\},$/)
    assert.match(lines[2], /^\{"id":"n2","kind":"ellipse",.*"text":"Finish".*\}$/)
    assert.equal(lines[3], '],"edges":[')
    assert.match(lines[4], /^\{"id":"e1","from":"n1","to":"n2",.*"fromPort":"e"/)
    assert.equal(lines[5], ']}')

    await page.reload()
    await page.getByTestId('note-list').getByText('Drawn page', { exact: true }).click()
    await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor()
    await drawing.waitFor()
    assert.equal(await drawing.innerHTML(), shownBefore)
    assert.deepEqual(errors, [])
  })
})

/** Each shape's id and place on the canvas, in drawing order. */
const places = (page) =>
  page.$$eval('[data-testid="diagram-canvas"] .dg-drawing [data-shape-id]', (shapes) =>
    shapes.map((g) => [g.getAttribute('data-shape-id'), g.getAttribute('transform').replace(/ rotate.*/, '')]),
  )

test('keys in the full-screen editor: Tab, copy and paste, nudging, locking, deleting, and a cardinality preset', async () => {
  await withPage(browser, 'diagram-keys', async (page, errors) => {
    await openNote(page, 'Keys page')
    await page.getByTestId('diagram-block').dblclick()
    await page.getByTestId('diagram-editor').waitFor()
    await shape(page, 'customer').click()
    // Tab: a connected copy 60 units to the right, a fresh entity.
    await page.keyboard.press('Tab')
    await shape(page, 'n1').waitFor()
    assert.deepEqual((await places(page)).at(-1), ['n1', 'translate(290 40)'])
    assert.ok(await shape(page, 'n1').getByText('Entity').isVisible())
    // Copy, then two pastes: 20 and 40 units from the original; arrows nudge by 1, Shift by 10.
    // (The copy covers the order's left part.)
    await shape(page, 'order').click({ position: { x: 175, y: 40 } })
    await page.keyboard.press('Control+c')
    await page.keyboard.press('Control+v')
    await page.keyboard.press('Control+v')
    await page.keyboard.press('ArrowRight')
    await page.keyboard.press('Shift+ArrowDown')
    assert.deepEqual((await places(page)).slice(-2), [
      ['n2', 'translate(360 60)'],
      ['n3', 'translate(381 90)'],
    ])
    // Locked shapes stay when everything is deleted.
    await shape(page, 'customer').click()
    await page.keyboard.press('Control+l')
    await page.keyboard.press('Control+a')
    await page.keyboard.press('Delete')
    assert.deepEqual((await places(page)).map(([id]) => id), ['customer'])
    await page.keyboard.press('Control+z')
    assert.equal((await places(page)).length, 5)

    // The connector made by Tab takes a preset at its end from the cardinality menu.
    await page.keyboard.press('Escape')
    await page.locator('[data-testid="diagram-canvas"] [data-edge-id="e1"] .dg-hit').click({ force: true })
    await page.getByTestId('cardinality-end').click()
    await page.getByRole('menu', { name: 'Cardinality at the “Entity” end' }).getByRole('menuitem', { name: 'One or many (1..*)' }).click()
    await page.getByRole('button', { name: 'Back to the page (Esc)' }).click()
    const saved = await waitFor(() => {
      const text = fence(noteFile('keys'))
      return text?.includes('"endText":"1..*"') ? text : null
    }, 5000, 'the preset in the page file')
    assert.match(saved, /"id":"e1","from":"customer","to":"n1".*"end":"none".*"endText":"1\.\.\*"/)
    assert.match(saved, /"id":"customer".*"locked":true/)
    assert.deepEqual(errors, [])
  })
})

test('the inline block: resized by its handles, opened with Enter, removed with Delete and brought back with Ctrl+Z', async () => {
  await withPage(browser, 'diagram-block', async (page) => {
    await openNote(page, 'Schema page')
    const block = page.getByTestId('diagram-block')
    await block.getByTestId('diagram-drawing').waitFor()
    await block.click({ position: { x: 20, y: 20 } })
    const handle = page.getByTestId('diagram-resize-corner')
    await handle.waitFor()
    const at = await centre(handle)
    await page.mouse.move(at.x, at.y)
    await page.mouse.down()
    await page.mouse.move(at.x - 100, at.y + 60, { steps: 5 })
    await page.mouse.up()
    const left = await centre(page.getByTestId('diagram-resize-left'))
    await page.mouse.move(left.x, left.y)
    await page.mouse.down()
    await page.mouse.move(left.x + 50, left.y, { steps: 5 })
    await page.mouse.up()
    const head = await waitFor(() => {
      const text = fence(noteFile('er'))
      return text?.startsWith('{"v":2,"width":450') ? text.split('\n')[0] : null
    }, 5000, 'the resized block to be saved')
    assert.equal(head, '{"v":2,"width":450,"height":380,"x":50,"grid":true,"nodes":[')

    await page.keyboard.press('Enter')
    await page.getByTestId('diagram-editor').waitFor()
    await page.getByTestId('diagram-back').click()
    await page.getByTestId('diagram-editor').waitFor({ state: 'detached' })

    // Back in the page the block is still selected: Delete removes it, Ctrl+Z brings it back.
    await page.keyboard.press('Delete')
    await block.waitFor({ state: 'detached' })
    await page.keyboard.press('Control+z')
    await block.waitFor()
  })
})

test('export as PNG inserts a picture of the diagram below it, stored in the assets folder', async () => {
  await withPage(browser, 'diagram-png', async (page) => {
    await openNote(page, 'Schema page')
    const block = page.getByTestId('diagram-block')
    await block.getByTestId('diagram-drawing').waitFor()
    await block.dblclick()
    await page.getByTestId('diagram-editor').waitFor()
    await page.getByTestId('diagram-export').click()
    await page.getByRole('menuitem', { name: /Insert as image below/ }).click()
    await page.getByTestId('diagram-notice').getByText('Image added below the diagram').waitFor()
    await page.keyboard.press('Escape')
    await page.getByTestId('diagram-editor').waitFor({ state: 'detached' })
    const image = page.locator('.ProseMirror .node-diagram + .node-image img, .ProseMirror .node-diagram + * img').first()
    await image.waitFor()
    const stored = await waitFor(() => /!\[Diagram\]\((assets\/[^)]+\.png)\)/.exec(noteFile('er'))?.[1], 5000, 'the picture in the page file')
    const png = readFileSync(path.join(server.dataDir, 'notes', stored))
    assert.equal(png.subarray(1, 4).toString(), 'PNG')
    // Twice the view box: the two entities (40..530 wide, 40..96 tall) plus 16 on each side.
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [(490 + 32) * 2, (56 + 32) * 2])
    const file = noteFile('er')
    assert.ok(file.indexOf('```diagram') < file.indexOf('![Diagram]') && file.indexOf('![Diagram]') < file.indexOf('After the drawing'))
  })
})

test('the Word export carries the diagram as an SVG picture', async () => {
  await withPage(browser, 'diagram-word', async (page) => {
    await openNote(page, 'Schema page')
    await page.getByTestId('diagram-block').getByTestId('diagram-drawing').waitFor()
    await page.getByTestId('export-button').click()
    await page.getByText('Microsoft Word (.doc)').click()
    await page.keyboard.press('Enter')
    await page.getByTestId('export-notice').getByText(/Word document saved to/).waitFor()
    const downloads = path.join(server.home, 'Downloads')
    const doc = readFileSync(path.join(downloads, readdirSync(downloads).find((f) => f.endsWith('.doc'))), 'utf8')
    const svg = decodeURIComponent(/src="data:image\/svg\+xml;charset=utf-8,([^"]+)"/.exec(doc)[1].replace(/&amp;/g, '&'))
    assert.match(svg, /^<svg[^>]*viewBox="24 24 522 88"[^>]*width="522"/)
    for (const text of ['Customer', 'Order', 'places']) assert.ok(svg.includes(`>${text}<`), text)
    assert.ok(!svg.includes('foreignObject'))
    assert.ok(!doc.includes('data-diagram='))
  })
})
