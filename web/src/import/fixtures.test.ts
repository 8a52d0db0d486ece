// Every document in tests/fixtures/import (files made by real office programs; see SOURCES.md
// there) imports without an exception and keeps what a reader of the original would look for.

import { readFileSync, readdirSync } from 'node:fs'
import type { Node as PMNode } from '@tiptap/pm/model'
import { describe, expect, test } from 'vitest'
import { parseBody } from '../body'
import { fileExtension, importDocument, type ImportResult } from './index'
import { fileOf } from './testFiles'

const DIR = '../tests/fixtures/import/'

interface Expectation {
  /** Texts the body must contain. */
  has?: string[]
  /** Least number of nodes of each type once the body is read as a page. */
  nodes?: Record<string, number>
  warnings?: string[]
  /** Pictures stored. */
  pictures?: number
  /** The import is refused with this text. */
  refused?: string
}

const OLD_DOC = ['Older .doc files come in as text and tables only (no formatting or images).']

const EXPECTED: Record<string, Expectation> = {
  'csv-bom-crlf-multiline-cells.csv': { has: ['| Normal | abc<br>def |'], nodes: { table: 1, tableRow: 3 } },
  'csv-crlf-quoted-thousands.csv': { has: ["| ALABAMA | AL | 01 | 6,718 | 1,728 |", "Dependents' Educational"], nodes: { tableRow: 50 } },
  'csv-doubled-quotes-utf8.csv': { has: ['Administración Nacional de Educación Pública'], nodes: { table: 1 } },
  'csv-semicolon-utf8.csv': { has: ['| accessibilité |', 'Payant (badge, appli et QR code)'], nodes: { tableRow: 3 } },
  'doc-headings-lists-table-picture.doc': {
    has: ['Summer activities', '| Leaves | Ash, Elm, Maple | 50 |', 'Use sun cream'],
    nodes: { table: 1 },
    warnings: OLD_DOC,
  },
  'doc-lists-bulleted-numbered-multilevel.doc': { has: ['Unordered list 1', 'OL 2.2.2.1', 'Indented three times'], warnings: OLD_DOC },
  'doc-password-protected-rc4.doc': { refused: 'This .doc file is password-protected.' },
  'doc-title-headings-table-links.doc': { has: ['Sample Word Document Title', 'This is a table', 'Apache Tika: http://tika.apache.org/'], nodes: { table: 1 }, warnings: OLD_DOC },
  'doc-word95-pre97.doc': { refused: "This .doc file is in a format older than Word 97, which can't be imported." },
  'docx-checkbox-content-controls.docx': { has: ['## Table with options', '☒ Orange juice<br>☐ Tea', '☐ Documentation'], nodes: { table: 1 } },
  'docx-content-controls.docx': { has: ['Rich\\_text\\_cell1', 'Plain\\_text\\_with\\_newlines1', '4/16/2013'], nodes: { table: 2 } },
  'docx-headings-1-7-styles-cjk.docx': { has: ['# styleset moedrn 我是如何成为世界第一的'], nodes: { heading: 8 } },
  'docx-lists-nested-mixed.docx': { has: ['- List item 2\n    - List item 1.1', '1. List item a'], nodes: { bulletList: 6, orderedList: 2 } },
  'docx-pictures-png-jpeg-emf-wmf.docx': {
    pictures: 2,
    nodes: { image: 2 },
    warnings: ["An image in a format the app can't show (.wmf) was skipped.", "An image in a format the app can't show (.emf) was skipped."],
  },
  'docx-run-formatting-colour-highlight.docx': {
    has: ['<span style="color: #ff0000">Red</span>', '*Italic*', '**Bold**', '<u>Underline</u>', '~~Strikethrough~~', 'data-color="#bbf7d0"'],
  },
  'docx-tables-merged-cells.docx': { has: ['| Cell 1.0 | Merged Cell 1.1 1.2 |   |', '|   | Cell 1.1 |'], nodes: { table: 7 } },
  'docx-title-headings-table-links.docx': {
    has: ['# Sample Word Document Title', '## And now for a subtitle', '### Heading Level 3', '**BOLD**', '](http://tika.apache.org/)'],
    nodes: { table: 1, link: 1 },
  },
  'docx-various-footnote-textbox-japanese.docx': {
    has: ['Here is a text box', '*ita~~li~~c*', 'ゾルゲと尾崎', '𐌲𐌿𐍄𐌹𐍃𐌺', '[<u><span style="color: #0000ff">This is a hyperlink</span></u>](http://tika.apache.org/)'],
    nodes: { bulletList: 1, orderedList: 1, table: 1 },
  },
  'md-basic-syntax.md': { has: ['# Title', '```java title="Example"'], nodes: { heading: 1, orderedList: 1, blockquote: 1, codeBlock: 1, table: 1 } },
  'ppt-title-table-lists.ppt': {
    has: ['## Test Table Slide', '## Second slide title', '- And baz things'],
    warnings: ['Older .ppt files come in as slide text only (no images or layout).'],
  },
  'pptx-groups-picture-textboxes.pptx': { has: ['## MyTitle', 'Text box5 [tika link](http://tika.apache.org/)', 'WordArt1'], pictures: 1 },
  'pptx-layouts-bullet-levels-picture.pptx': {
    has: ['## Centered Title\n\n### subtitle', '                                - Level 9', '## Picture with Caption'],
    pictures: 1,
  },
  'pptx-title-table-autonumber-bullets.pptx': {
    has: ['## Test Table Slide', '|   | Class1 |', '## Second slide title', '1. List item4', '- Item A'],
    nodes: { table: 1, orderedList: 2 },
  },
  'rtf-lists-nested.rtf': {
    has: ['A short ordered list:\n\n1. one\n1. two\n1. three', '- first\n- second\n- third', '1. a\n    - aa\n    - ab\n1. b'],
    nodes: { orderedList: 2, bulletList: 2 },
  },
  'rtf-various-formatting-table-lists.rtf': {
    has: ['Bold italic underline', '- Bullet 1\n- Bullet 2', '1. Number bullet 1', '| Row 1 Col 1 | Row 1 Col 2 | Row 1 Col 3 |', 'ゾルゲと尾崎、淡々と最期', '𐌲𐌿𐍄𐌹𐍃𐌺'],
    nodes: { table: 1, bulletList: 1, orderedList: 1 },
  },
  'tsv-numbers-export-crlf.tsv': { has: ['| Currency | $12.34 |', '| Custom | 123.46 |'], nodes: { tableRow: 16 } },
  'txt-utf16le-tab-hebrew.txt': { has: ['| Hebrew | שלום | עולם |', '| 1337 | 13.37 | $1,337.00 |'], nodes: { table: 1 } },
  'txt-windows-1252.txt': { has: ['“windows” encoding'] },
  'xls-biff8-date-number-formats.xls': { refused: "Old binary .xls files can't be read" },
  'xls-biff8-sheets-formula.xls': { refused: "Old binary .xls files can't be read" },
  'xls-html-table-excel.xls': { has: ['| Normal | abc<br>def |', '| Formula | abc<br>def |\n| Test |   |'], nodes: { table: 1, tableRow: 3 } },
  'xlsm-macro.xlsm': { has: ['## Sheet1', 'However, a macro is about to be created'] },
  'xlsx-3000-rows-tables.xlsx': { has: ['## County Ranking', '| Okanogan | 70.5234 | 1 |'], nodes: { table: 2, tableRow: 3000 } },
  'xlsx-formulas-booleans-errors-sheets.xlsx': { has: ['#DIV/0!', '| TRUE |', '0.666666666666667'], nodes: { table: 4 } },
  'xlsx-inline-strings.xlsx': { has: ['| 12 | A | 1st Inline String | 12 |'] },
  'xlsx-number-date-formats.xlsx': { has: ['| Date Format: m/d/yy | 2009-10-03 20:21 |', '| 1599.99 | -1599.99 |'] },
}

function countNodes(doc: PMNode): Record<string, number> {
  const counts: Record<string, number> = {}
  doc.descendants((node) => {
    counts[node.type.name] = (counts[node.type.name] ?? 0) + 1
    for (const mark of node.marks) counts[mark.type.name] = (counts[mark.type.name] ?? 0) + 1
  })
  return counts
}

const documents = readdirSync(DIR).filter((name) => name !== 'SOURCES.md' && fileExtension(name) !== 'pdf')

describe('real documents', () => {
  test('every document in the folder has an expectation', () => {
    expect(documents.sort()).toEqual(Object.keys(EXPECTED).sort())
  })

  test.each(documents)('%s', async (name) => {
    const expected = EXPECTED[name]
    let pictures = 0
    const run = importDocument(fileOf(name, new Uint8Array(readFileSync(DIR + name))), async (bytes, ext) => {
      expect(bytes.length).toBeGreaterThan(0)
      return `assets/doc-images/${++pictures}.${ext}`
    })
    if (expected.refused) {
      await expect(run).rejects.toThrow(expected.refused)
      return
    }
    const result: ImportResult = await run
    expect(result.body.trim()).not.toBe('')
    for (const text of expected.has ?? []) expect(result.body).toContain(text)
    const counts = countNodes(parseBody(result.body))
    for (const [type, least] of Object.entries(expected.nodes ?? {})) expect(counts[type] ?? 0, type).toBeGreaterThanOrEqual(least)
    expect(result.warnings).toEqual(expected.warnings ?? [])
    expect(pictures).toBe(expected.pictures ?? 0)
  })
})
