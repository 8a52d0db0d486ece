// Time per keystroke in a 200 KB page, in Chromium: the transaction, writing the whole page
// back to Markdown, React's update and the layout that follows. Run: node bench/editor-typing.mjs
import { launchBrowser, startServer } from '../tests/e2e/harness.mjs'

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

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) * p)]

const body = bigBody(200 * 1024)
const server = await startServer({ notes: { 'big.md': `---\nid: big\ntitle: Big page\n---\n${body}\n` } })
const browser = await launchBrowser()
try {
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 } })
  await page.goto(server.entryUrl)
  await page.getByTestId('note-list').getByText('Big page').click()
  await page.locator('[data-testid="editor"][data-loaded="true"]').waitFor({ timeout: 60000 })
  const result = await page.evaluate(async () => {
    const editor = document.querySelector('.ProseMirror').editor
    const nextTask = () => new Promise((resolve) => { const c = new MessageChannel(); c.port1.onmessage = resolve; c.port2.postMessage(0) })
    editor.commands.focus('end')
    const keystrokes = []
    for (let i = 0; i < 150; i++) {
      const t0 = performance.now()
      editor.view.dispatch(editor.state.tr.insertText(i % 7 === 6 ? ' ' : 'a'))
      await nextTask()
      document.body.getBoundingClientRect()
      void document.body.offsetHeight
      keystrokes.push(performance.now() - t0)
    }
    return { keystrokes, chars: editor.state.doc.textContent.length }
  })
  console.log(`body: ${(body.length / 1024).toFixed(0)} KB Markdown, ${result.chars} characters of text`)
  console.log(
    `keystroke (transaction + serialise + render + layout): median ${median(result.keystrokes).toFixed(2)} ms, ` +
      `p90 ${pct(result.keystrokes, 0.9).toFixed(2)} ms, max ${Math.max(...result.keystrokes).toFixed(2)} ms over ${result.keystrokes.length} keys`,
  )
} finally {
  await browser.close()
  await server.stop()
}
