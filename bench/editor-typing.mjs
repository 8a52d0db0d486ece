// Time per keystroke in a 200 KB page, in Chromium: the transaction, writing the whole page
// back to Markdown, React's update and the layout that follows. Run: node bench/editor-typing.mjs
//
// Besides the wall-clock time of each keystroke it reports the processor time the page's main
// thread spent per keystroke (from a Chromium trace), which a busy machine disturbs much less.
// Last it compares the editor with the browser's floor for the same page (see
// compareWithPlainEditable). `--where=end|middle|code` places the caret: at the end of the page (the default), in a
// paragraph in the middle, or in a code block in the middle.
import { readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { launchBrowser, startServer } from '../tests/e2e/harness.mjs'

const where = process.argv.find((a) => a.startsWith('--where='))?.slice(8) ?? 'end'

function bigBody(targetBytes) {
  const parts = []
  let size = 0
  for (let i = 0; size < targetBytes; i++) {
    const block =
      i % 10 === 0
        ? `## Section ${i}`
        : i % 10 === 3
          ? `- item **${i}** with \`code\`\n- second [link](https://example.com/${i})\n- third`
          : i % 10 === 6
            ? `| a | b |\n| --- | --- |\n| ${i} | cell |`
            : i % 10 === 8
              ? '```js\nconst x = ' + i + '\nconsole.log(x)\n```'
              : `Paragraph ${i}: ${'Some *ordinary* prose about waves and particles. '.repeat(4)}`
    parts.push(block)
    size += block.length + 2
  }
  return parts.join('\n\n')
}

const sorted = (xs) => [...xs].sort((a, b) => a - b)
const median = (xs) => sorted(xs)[Math.floor(xs.length / 2)]
const pct = (xs, p) => sorted(xs)[Math.floor((xs.length - 1) * p)]

// The floor: the same page's DOM copied into a plain contenteditable element with the same
// styles, where a keystroke is only the browser's own work (inserting the character, moving the
// caret, style, layout and paint). Rounds of keys alternate between the two, so that a machine
// whose speed drifts during the run affects both alike.
async function compareWithPlainEditable({ rounds, batch }) {
  const editor = document.querySelector('.ProseMirror').editor
  const real = editor.view.dom
  const plain = real.cloneNode(true)
  plain.style.display = 'none'
  real.after(plain)
  // The text node (in the copy) where the editor's caret is.
  const { node, offset } = editor.view.domAtPos(editor.state.selection.from)
  const route = []
  for (let n = node; n !== real; n = n.parentNode) route.unshift([...n.parentNode.childNodes].indexOf(n))
  let target = plain
  for (const index of route) target = target.childNodes[index]
  let text = target
  let at = offset
  if (target.nodeType !== Node.TEXT_NODE) {
    text = document.createTextNode('')
    target.insertBefore(text, target.childNodes[offset] ?? null)
    at = 0
  }
  const nextTask = () => new Promise((resolve) => { const c = new MessageChannel(); c.port1.onmessage = resolve; c.port2.postMessage(0) })
  const times = { editor: [], plain: [] }
  let key = 0
  for (let round = 0; round < rounds; round++) {
    for (const which of round % 2 ? ['plain', 'editor'] : ['editor', 'plain']) {
      real.style.display = which === 'editor' ? '' : 'none'
      plain.style.display = which === 'plain' ? '' : 'none'
      if (which === 'editor') editor.commands.focus()
      else plain.focus()
      await new Promise((resolve) => setTimeout(resolve, 100))
      for (let k = 0; k < batch; k++, key++) {
        const ch = key % 7 === 6 ? ' ' : 'a'
        const t0 = performance.now()
        if (which === 'editor') editor.view.dispatch(editor.state.tr.insertText(ch))
        else {
          text.insertData(at, ch)
          getSelection().collapse(text, ++at)
        }
        await nextTask()
        document.body.getBoundingClientRect()
        void document.body.offsetHeight
        times[which].push(performance.now() - t0)
      }
    }
  }
  plain.remove()
  return times
}

const KEYS = 150
const body = bigBody(200 * 1024)
const server = await startServer({ notes: { 'big.md': `---\nid: big\ntitle: Big page\n---\n${body}\n` } })
const browser = await launchBrowser()
const traceFile = path.join(tmpdir(), `editor-typing-${process.pid}.json`)
try {
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 } })
  await page.goto(server.entryUrl)
  await page.getByTestId('note-list').getByText('Big page').click()
  await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor({ timeout: 60000 })
  await page.evaluate((where) => {
    const editor = document.querySelector('.ProseMirror').editor
    if (where === 'end') {
      editor.commands.focus('end')
      return
    }
    // The first paragraph (or code block) past the middle of the page.
    const { doc } = editor.state
    let target = -1
    doc.forEach((node, offset) => {
      if (target < 0 && offset > doc.content.size / 2 && node.type.name === (where === 'code' ? 'codeBlock' : 'paragraph') && node.content.size) {
        target = offset + 1 + Math.floor(node.content.size / 2)
      }
    })
    editor.commands.focus()
    editor.commands.setTextSelection(target)
    editor.commands.scrollIntoView()
  }, where)
  await browser.startTracing(page, { path: traceFile, categories: ['toplevel', 'blink.user_timing'] })
  const result = await page.evaluate(async (keys) => {
    const editor = document.querySelector('.ProseMirror').editor
    const nextTask = () => new Promise((resolve) => { const c = new MessageChannel(); c.port1.onmessage = resolve; c.port2.postMessage(0) })
    const keystrokes = []
    performance.mark('typing-start')
    for (let i = 0; i < keys; i++) {
      const t0 = performance.now()
      editor.view.dispatch(editor.state.tr.insertText(i % 7 === 6 ? ' ' : 'a'))
      await nextTask()
      document.body.getBoundingClientRect()
      void document.body.offsetHeight
      keystrokes.push(performance.now() - t0)
    }
    performance.mark('typing-end')
    return { keystrokes, chars: editor.state.doc.textContent.length }
  }, KEYS)
  await browser.stopTracing()
  const trace = JSON.parse(readFileSync(traceFile, 'utf8'))
  const events = trace.traceEvents ?? trace
  // The marks carry the main thread's processor clock (tts): the difference is its time between them.
  const startMark = events.find((e) => e.name === 'typing-start')
  const endMark = events.find((e) => e.name === 'typing-end')
  const cpu = startMark?.tts !== undefined && endMark?.tts !== undefined ? endMark.tts - startMark.tts : null
  console.log(`body: ${(body.length / 1024).toFixed(0)} KB Markdown, ${result.chars} characters of text; caret: ${where}`)
  console.log(
    `keystroke (transaction + serialise + render + layout): median ${median(result.keystrokes).toFixed(2)} ms, ` +
      `p95 ${pct(result.keystrokes, 0.95).toFixed(2)} ms, max ${Math.max(...result.keystrokes).toFixed(2)} ms over ${result.keystrokes.length} keys`,
  )
  if (cpu !== null) console.log(`main-thread processor time: ${(cpu / 1000 / KEYS).toFixed(2)} ms per keystroke (mean)`)

  const floor = await page.evaluate(compareWithPlainEditable, { rounds: 6, batch: 40 })
  console.log(
    `floor, a plain editable copy of the same page (the browser alone): median ${median(floor.plain).toFixed(2)} ms; ` +
      `the editor in the same rounds: median ${median(floor.editor).toFixed(2)} ms (${floor.plain.length} keys each)`,
  )
} finally {
  rmSync(traceFile, { force: true })
  await browser.close()
  await server.stop()
}
