// Computes every formula of formulas.txt in LibreOffice Calc over the sheet below and writes
// the results to calc-results.json, which the engine's unit tests compare against.
// Run by scripts/compare-with-calc.sh (it installs libreoffice-calc first).
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const here = path.dirname(fileURLToPath(import.meta.url))

// Columns A to J; row 1 is the header row. Column H holds sorted keys, J the same descending.
const SHEET = [
  ['Name', 'Qty', 'Price', 'Date', 'Region', 'Code', 'Mixed', 'Key', 'Grade', 'Desc'],
  ['apple', '3', '1.25', '2024-01-15', 'North', 'A-1', '$1,200', '0', 'F', '50'],
  ['Pear', '7', '0.8', '2024-02-29', 'South', 'B-2', '50%', '10', 'D', '40'],
  ['banana', '12', '0.25', '2023-12-31', 'north', 'A-3', '(5)', '20', 'C', '30'],
  ['cherry', '0', '4.5', '2024-03-05', 'East', 'C-1', '1,234.5', '30', 'B', '20'],
  ['Date', '5', '2', '2024-07-04', 'West', 'B-7', 'TRUE', '40', 'A', '10'],
  ['fig', '-4', '10', '2025-01-01', 'South', 'A-9', '', '', '', ''],
  ['grape', '9', '3.333', '2024-11-30', 'East', 'C-3', 'abc', '', '', ''],
  ['kiwi', '2.5', '0.1', '2024-06-15', 'North', '', '-3', '', '', ''],
  ['', '', '7', '2024-08-08', 'West', 'D-4', '0.5', '', '', ''],
  ['mango', 'word', '1e3', '2024-05-20', '', 'E-5', '10', '', '', ''],
]
const FORMULA_COLUMN = 11 // L

const csvField = (text) => (/[",\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text)

function parseCsv(text) {
  const rows = []
  let row = []
  let field = ''
  let quoted = false
  for (let i = 0; i < text.length; i++) {
    const c = text[i]
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') (field += '"'), i++
      else if (c === '"') quoted = false
      else field += c
    } else if (c === '"') quoted = true
    else if (c === ',') row.push(field), (field = '')
    else if (c === '\n') row.push(field), rows.push(row), (row = []), (field = '')
    else if (c !== '\r') field += c
  }
  if (field || row.length) row.push(field), rows.push(row)
  return rows
}

const formulas = readFileSync(path.join(here, 'formulas.txt'), 'utf8').split('\n').filter((line) => line.startsWith('='))
const lines = formulas.map((formula, i) => {
  const cells = [...(SHEET[i] ?? []), ...Array(FORMULA_COLUMN).fill('')].slice(0, FORMULA_COLUMN)
  return [...cells, formula].map(csvField).join(',')
})
for (let i = formulas.length; i < SHEET.length; i++) lines.push(SHEET[i].map(csvField).join(','))

const work = mkdtempSync(path.join(tmpdir(), 'calc-compare-'))
try {
  const input = path.join(work, 'cases.csv')
  writeFileSync(input, lines.join('\n') + '\n')
  // Import: comma, double quote, UTF-8, from line 1, English (US), detect special numbers,
  // evaluate formulas. Export: the values as shown.
  execFileSync('soffice', [
    `-env:UserInstallation=file://${work}/profile`,
    '--headless',
    '--infilter=CSV:44,34,76,1,,1033,false,true,false,false,false,true',
    '--convert-to',
    'csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false',
    '--outdir',
    path.join(work, 'out'),
    input,
  ], { stdio: 'ignore', timeout: 300_000 })
  const out = parseCsv(readFileSync(path.join(work, 'out', 'cases.csv'), 'utf8'))
  const version = execFileSync('soffice', ['--version'], { encoding: 'utf8' }).trim()
  const cases = formulas.map((formula, i) => ({ formula, calc: out[i]?.[FORMULA_COLUMN] ?? '' }))
  // One row or case a line, so that a change shows as a change of that line.
  const json = [
    '{',
    `  "calc": ${JSON.stringify(version)},`,
    '  "sheet": [',
    SHEET.map((row) => `    ${JSON.stringify(row)}`).join(',\n'),
    '  ],',
    '  "cases": [',
    cases.map((c) => `    ${JSON.stringify(c)}`).join(',\n'),
    '  ]',
    '}',
  ].join('\n')
  writeFileSync(path.join(here, 'calc-results.json'), json + '\n')
  console.log(`${cases.length} formulas computed by ${version}`)
} finally {
  rmSync(work, { recursive: true, force: true })
}
