// Importing large files in Chromium, as a person does from the home screen: a 5 MB Word
// document, a 5 MB workbook, and a 50-page PDF as editable text and as page pictures. Times
// run from choosing the file to the page's file written (reading and storing pictures
// included), and on to the result notice (the index updated and the saved page sent back).
// Also reports the size of the import chunks and the tab's memory at the end.
// Timings suffer from whatever else the machine runs: the load average is printed with them.
// Run after scripts/build.sh:  node bench/import.mjs [runs] [only: a part of the case names]
import { createRequire } from 'node:module'
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs'
import { loadavg } from 'node:os'
import path from 'node:path'
import { gzipSync } from 'node:zlib'
import { launchBrowser, repoRoot, startServer } from '../tests/e2e/harness.mjs'
import { line, text, writePdf } from '../tests/e2e/pdfWriter.mjs'

const runs = Number(process.argv[2] ?? 3)
const only = process.argv[3] ?? ''
const JSZip = createRequire(path.join(repoRoot, 'web/package.json'))('jszip')

// ---- the files ----

/** A pseudo-random generator, so every run imports the same files. */
function random(seed) {
  let s = seed
  return () => ((s = (Math.imul(s, 1664525) + 1013904223) >>> 0) / 2 ** 32)
}
const WORDS = 'the survey of northern sites shows a steady rise in visits while older finds are catalogued again with new methods and careful notes'.split(' ')
const sentence = (next, n) => Array.from({ length: n }, () => WORDS[Math.floor(next() * WORDS.length)]).join(' ')
const xml = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;')

async function bigDocx(targetBytes) {
  const next = random(7)
  const zip = new JSZip()
  const W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
  const rels = []
  const body = []
  // Pictures: a third of the file, as incompressible PNG-named bytes the way photos are.
  for (let i = 0; i < 8; i++) {
    const bytes = Buffer.alloc(Math.floor(targetBytes / 3 / 8))
    for (let j = 0; j < bytes.length; j++) bytes[j] = Math.floor(next() * 256)
    zip.file(`word/media/photo${i}.png`, bytes)
    rels.push(`<Relationship Id="p${i}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/photo${i}.png"/>`)
  }
  let chapter = 0
  const run = (t, props = '') => `<w:r>${props ? `<w:rPr>${props}</w:rPr>` : ''}<w:t xml:space="preserve">${xml(t)}</w:t></w:r>`
  while (true) {
    chapter++
    body.push(`<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr>${run(`Chapter ${chapter}`)}</w:p>`)
    for (let p = 0; p < 30; p++) {
      body.push(`<w:p>${run(sentence(next, 25) + ' ')}${run(sentence(next, 4), '<w:b/>')}${run(' ' + sentence(next, 20), '<w:i/>')}</w:p>`)
      if (p % 10 === 0) body.push(`<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr>${run(sentence(next, 8))}</w:p>`)
    }
    const rows = Array.from({ length: 8 }, () => `<w:tr>${Array.from({ length: 4 }, () => `<w:tc><w:p>${run(sentence(next, 3))}</w:p></w:tc>`).join('')}</w:tr>`)
    body.push(`<w:tbl>${rows.join('')}</w:tbl>`)
    if (chapter <= 8) {
      body.push(`<w:p><w:r><w:drawing><wp:inline><wp:extent cx="3810000" cy="2857500"/><a:graphic><a:graphicData><a:blip r:embed="p${chapter - 1}"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>`)
    }
    zip.file('word/document.xml', `<?xml version="1.0"?><w:document ${W}><w:body>${body.join('')}</w:body></w:document>`)
    zip.file('word/_rels/document.xml.rels', `<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${rels.join('')}</Relationships>`)
    zip.file('word/styles.xml', `<?xml version="1.0"?><w:styles ${W}><w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/></w:style></w:styles>`)
    zip.file('word/numbering.xml', `<?xml version="1.0"?><w:numbering ${W}><w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>`)
    if (chapter % 20 === 0) {
      const bytes = await zip.generateAsync({ type: 'nodebuffer', compression: 'DEFLATE' })
      if (bytes.length >= targetBytes) return bytes
    }
  }
}

async function bigXlsx(targetBytes) {
  const next = random(11)
  const zip = new JSZip()
  const strings = WORDS.map((w) => `<si><t>${w}</t></si>`).join('')
  const rows = []
  for (let r = 1; ; r++) {
    const cells = [`<c r="A${r}" t="s"><v>${r % WORDS.length}</v></c>`]
    for (let c = 1; c < 10; c++) cells.push(`<c r="${String.fromCharCode(65 + c)}${r}"${c === 1 ? ' s="1"' : ''}><v>${c === 1 ? 40000 + r / 7 : (next() * 10000).toFixed(4)}</v></c>`)
    rows.push(`<row r="${r}">${cells.join('')}</row>`)
    if (r % 20000 === 0) {
      zip.file('xl/worksheets/sheet1.xml', `<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>${rows.join('')}</sheetData></worksheet>`)
      zip.file('xl/workbook.xml', '<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>')
      zip.file('xl/_rels/workbook.xml.rels', '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>')
      zip.file('xl/sharedStrings.xml', `<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">${strings}</sst>`)
      zip.file('xl/styles.xml', '<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><cellXfs><xf numFmtId="0"/><xf numFmtId="22"/></cellXfs></styleSheet>')
      const bytes = await zip.generateAsync({ type: 'nodebuffer', compression: 'DEFLATE' })
      if (bytes.length >= targetBytes) return bytes
    }
  }
}

function textPdf(pages) {
  const next = random(3)
  return writePdf(
    Array.from({ length: pages }, (_, p) => {
      let content = text(72, 740, 20, `Section ${p + 1}`)
      let y = 710
      for (let para = 0; para < 5; para++) {
        for (let l = 0; l < 6; l++, y -= 13) content += text(72, y, 10, sentence(next, 14))
        y -= 10
      }
      if (p % 5 === 0) {
        for (let r = 0; r < 4; r++, y -= 16) {
          content += line(72, y + 12, 372, y + 12)
          for (let c = 0; c < 3; c++) content += text(78 + c * 100, y, 10, sentence(next, 2))
        }
      }
      return { content }
    }),
  )
}

// ---- running ----

function chunkSizes() {
  const dir = path.join(repoRoot, 'web/dist/assets')
  const report = {}
  for (const name of readdirSync(dir)) {
    const kind = /^(flows|pdf|pdf\.worker\.min|index|PdfImportDialog|jszip\.min)-/.exec(name)?.[1]
    if (!kind) continue
    const bytes = readFileSync(path.join(dir, name))
    report[kind] = `${(bytes.length / 1024).toFixed(0)} KB (${(gzipSync(bytes).length / 1024).toFixed(0)} KB gzipped)`
  }
  return report
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]

const CASES = [['big.docx'], ['big.xlsx'], ['50 pages.pdf', 'editable'], ['50 pages.pdf', 'images']].filter(([name, mode]) => `${name} ${mode ?? ''}`.includes(only))
const makers = {
  'big.docx': () => bigDocx(5 * 1024 * 1024),
  'big.xlsx': () => bigXlsx(5 * 1024 * 1024),
  '50 pages.pdf': () => textPdf(50),
}
const files = {}
for (const [name] of CASES) files[name] ??= await makers[name]()
const startLoad = loadavg()
const server = await startServer({})
const browser = await launchBrowser()
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
  const page = await context.newPage()
  await page.goto(server.entryUrl)
  await page.getByRole('button', { name: 'Import', exact: true }).waitFor()
  const results = {}
  const timeImport = async (name, mode) => {
    const file = path.join(server.home, name)
    writeFileSync(file, files[name])
    const notes = path.join(server.dataDir, 'notes')
    // Done when the new page's file is there (other files come and go beside the pages).
    const pages = () => readdirSync(notes).filter((entry) => entry.endsWith('.md'))
    const before = new Set(pages())
    const notice = page.getByRole('status').filter({ hasText: /^Imported / })
    // The notice of the run before must be gone, so that the next one is this run's.
    await notice.waitFor({ state: 'detached', timeout: 10000 })
    const chooser = page.waitForEvent('filechooser')
    const start = Date.now()
    await page.getByRole('button', { name: 'Import', exact: true }).click()
    await (await chooser).setFiles(file)
    if (mode) await page.getByRole('button', { name: mode === 'editable' ? /Editable document/ : /Pages as images/ }).click()
    while (pages().every((entry) => before.has(entry))) await new Promise((resolve) => setTimeout(resolve, 20))
    const saved = Date.now() - start
    await notice.waitFor({ timeout: 120000 })
    return { saved, notice: Date.now() - start }
  }
  for (const [name, mode] of CASES) {
    const times = []
    for (let run = 0; run < runs; run++) times.push(await timeImport(name, mode))
    const saved = times.map((t) => t.saved)
    const noticed = times.map((t) => t.notice)
    results[`${name}${mode ? ` (${mode})` : ''}`] =
      `${(statSync(path.join(server.home, name)).size / 1048576).toFixed(1)} MB, page saved: median ${median(saved)} ms of ${saved.join(', ')}; ` +
      `notice shown: median ${median(noticed)} ms of ${noticed.join(', ')}`
  }
  const cdp = await context.newCDPSession(page)
  await cdp.send('HeapProfiler.collectGarbage')
  await cdp.send('Performance.enable')
  const metrics = Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]))
  console.log(JSON.stringify({ loadAverageAtStart: startLoad.map((l) => l.toFixed(2)), loadAverageAtEnd: loadavg().map((l) => l.toFixed(2)), imports: results, chunks: chunkSizes(), tabHeapUsedMB: (metrics.JSHeapUsedSize / 1048576).toFixed(1), tabHeapTotalMB: (metrics.JSHeapTotalSize / 1048576).toFixed(1) }, null, 2))
} finally {
  await browser.close()
  await server.stop()
}
