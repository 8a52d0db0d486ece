import { readFileSync } from 'node:fs'
import { describe, expect, test } from 'vitest'
import { parseBody } from '../body'
import { fileExtension, importDocument, looksTabular, titleFromFileName } from './index'
import { isDateFormat, serialDateText } from './xlsx'
import { decodeText } from './text'
import { docx, fileOf, para, xlsx } from './testFiles'

const noAssets = async () => {
  throw new Error('no picture expected')
}

async function body(name: string, data: Uint8Array | string): Promise<string> {
  return (await importDocument(fileOf(name, data), noAssets)).body
}

describe('names', () => {
  test.each([
    ['#Report$.docx', 'Report'],
    ['  notes.final.md ', 'notes.final'],
    ['.csv', 'Imported document'],
    ['#$.txt', 'Imported document'],
    ['noext', 'noext'],
    [`${'x'.repeat(130)}.txt`, 'x'.repeat(120)],
  ])('title of %j', (name, title) => expect(titleFromFileName(name)).toBe(title))

  test('extension', () => {
    expect(fileExtension('A.DOCX')).toBe('docx')
    expect(fileExtension('archive.tar.gz')).toBe('gz')
    expect(fileExtension('README')).toBe('')
  })
})

describe('text files', () => {
  test('UTF-16 by byte-order mark, strict UTF-8, else Windows-1252', () => {
    expect(decodeText(Uint8Array.of(0xff, 0xfe, 0x41, 0, 0xe9, 0))).toBe('Aé')
    expect(decodeText(Uint8Array.of(0xfe, 0xff, 0, 0x41, 0, 0xe9))).toBe('Aé')
    expect(decodeText(new TextEncoder().encode('naïve €'))).toBe('naïve €')
    expect(decodeText(Uint8Array.of(0x93, 0x61, 0x94, 0x20, 0x80, 0xe9))).toBe('“a” €é')
  })

  test('a Markdown file loses its YAML header and nothing else', async () => {
    expect(await body('n.md', '\ufeff---\r\ntitle: x\r\ntags: [a]\r\n---\r\n# Hello\r\n\r\nText *here*\r\n')).toBe('# Hello\n\nText *here*')
  })

  test('a semicolon CSV with quoted commas and doubled quotes', async () => {
    const markdown = await body('s.csv', 'name;note;n\n"Smith, J";"He said ""hi""";3\n')
    expect(markdown).toBe('| name | note | n |\n| --- | --- | --- |\n| Smith, J | He said "hi" | 3 |')
  })

  test('quoted line breaks stay in their cell; blank rows and empty columns go', async () => {
    const markdown = await body('m.csv', 'a,b,\r\n"x\r\ny",2,\r\n,,\r\n')
    expect(markdown).toBe('| a | b |\n| --- | --- |\n| x<br>y | 2 |')
  })

  test('a .txt with two tabs on every line is a three-column table; one other line makes it text', async () => {
    expect(looksTabular('a\tb\tc\n1\t2\t3\n\n4\t5\t6')).toBe(true)
    expect(await body('t.txt', 'a\tb\tc\n1\t2\t3\n')).toBe('| a | b | c |\n| --- | --- | --- |\n| 1 | 2 | 3 |')
    expect(looksTabular('a\tb\tc\n1\t2\n')).toBe(false)
    expect(await body('t.txt', 'a\tb\tc\n1\t2\n\n# not a heading')).toBe('a\tb\tc\n1\t2\n\n\\# not a heading')
  })

  test('an .xls that is an HTML table imports that table, without its empty rows and columns', async () => {
    const html =
      '<html><body><table><tr><td>Name</td><td></td><td>Qty</td></tr><tr><td>Pens <b>blue</b></td><td></td><td>1<br>2</td></tr><tr><td> </td><td></td><td></td></tr></table>' +
      '<table><tr><td> </td></tr></table></body></html>'
    expect(await body('sheet.xls', html)).toBe('| Name | Qty |\n| --- | --- |\n| Pens blue | 1<br>2 |')
    const none = await importDocument(fileOf('x.xls', '<p>no</p><table></table>'), noAssets)
    expect(none).toEqual({ body: '', warnings: ['No table was found in this file.'] })
  })
})

describe('RTF', () => {
  const listItem = (label: string, level: number, text: string) =>
    `{\\listtext\\pard\\plain ${label}\\tab}\\pard\\ls1\\ilvl${level} ${text}\\par\n`

  test('text, special characters and skipped destinations; lists keep their levels and kinds; tables', async () => {
    const rtf =
      '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}{\\*\\generator Writer;}{\\info{\\title Hidden}}\n' +
      "\\pard Caf\\'e9 \\u8364? costs {\\b 5}\\~\\{a\\}\\par\n" +
      '\\pard # not a heading\\par\n' +
      listItem('\\u8226?', 0, 'Apples') +
      listItem('o', 1, 'Green') +
      listItem('\\u8226?', 0, 'Pears') +
      listItem('1.', 0, 'First') +
      listItem('2)', 0, 'Second') +
      '\\pard\\par\n' +
      '\\trowd\\cellx1000\\cellx2000 {\\listtext\\u8226?\\tab}Name\\cell Qty\\cell\\row\n' +
      '\\trowd\\cellx1000\\cellx2000 Pens\\cell 3\\cell\\row\n' +
      '\\pard After the table\\par}'
    expect(await body('notes.rtf', rtf)).toBe(
      'Café € costs 5 {a}\n\\# not a heading\n\n- Apples\n    - Green\n- Pears\n\n1. First\n1. Second\n\n' +
        '| Name | Qty |\n| --- | --- |\n| Pens | 3 |\n\nAfter the table',
    )
    // A .doc that is really RTF reads the same way.
    expect(await body('notes.doc', '{\\rtf1\\ansi \\pard Hello\\par}')).toBe('Hello')
  })
})

describe('refusals', () => {
  test.each([
    ['a.pdfx', 'x', '".pdfx" files can\'t be imported.'],
    ['a.xls', Uint8Array.of(0xd0, 0xcf, 0x11, 0xe0, 0, 0, 0, 0), "Old binary .xls files can't be read — in Excel use File → Save As → Excel Workbook (.xlsx) or CSV, then import that."],
    ['a.docx', 'not a zip', "This file isn't a Word document (it can't be opened as a package)."],
    ['a.doc', 'plain text pretending', "This file isn't a Word document."],
    ['a.ppt', 'plain text pretending', "This file isn't a PowerPoint presentation."],
  ])('%s', async (name, data, message) => {
    await expect(importDocument(fileOf(name, data), noAssets)).rejects.toThrow(message)
  })

  test('a password-protected .doc', async () => {
    const bytes = readFileSync('../tests/fixtures/import/doc-password-protected-rc4.doc')
    await expect(importDocument(fileOf('p.doc', new Uint8Array(bytes)), noAssets)).rejects.toThrow('This .doc file is password-protected.')
  })

  test('a package with a malformed part', async () => {
    await expect(importDocument(fileOf('a.docx', await docx('<w:p><w:r></w:p>')), noAssets)).rejects.toThrow(
      "This file is damaged (one of its parts can't be read).",
    )
  })

  test('packages without their main part', async () => {
    const empty = await xlsx([])
    await expect(importDocument(fileOf('a.docx', empty), noAssets)).rejects.toThrow("This file isn't a Word document (word/document.xml is missing).")
    await expect(importDocument(fileOf('a.pptx', empty), noAssets)).rejects.toThrow("This file isn't a PowerPoint presentation (ppt/presentation.xml is missing).")
  })
})

describe('Word documents', () => {
  const styles = [1, 2, 6].map((n) => `<w:style w:type="paragraph" w:styleId="H${n}"><w:name w:val="heading ${n}"/></w:style>`).join('')

  test('headings from style names, clamped to level 4; title and subtitle', async () => {
    const markdown = await body(
      'h.docx',
      await docx(para('Six', '<w:pStyle w:val="H6"/>') + para('One', '<w:pStyle w:val="H1"/>') + para('Out', '<w:outlineLvl w:val="1"/>'), { styles }),
    )
    expect(markdown).toBe('#### Six\n\n# One\n\n## Out')
  })

  test('a bullet list and a numbered list at level 0 stay two lists', async () => {
    const numbering =
      '<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/></w:lvl></w:abstractNum>' +
      '<w:abstractNum w:abstractNumId="1"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/></w:lvl><w:lvl w:ilvl="1"><w:numFmt w:val="lowerLetter"/></w:lvl></w:abstractNum>' +
      '<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num><w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>'
    const item = (text: string, id: number, level = 0) => para(text, `<w:numPr><w:ilvl w:val="${level}"/><w:numId w:val="${id}"/></w:numPr>`)
    const markdown = await body('l.docx', await docx(item('dot', 1) + item('one', 2) + item('sub', 2, 1), { numbering }))
    expect(markdown).toBe('- dot\n\n1. one\n    1. sub')
    const doc = parseBody(markdown)
    expect([doc.child(0).type.name, doc.child(1).type.name]).toEqual(['bulletList', 'orderedList'])
  })

  test('runs: formatting, highlight names and shading, links; tables with spans and merges', async () => {
    const run = (props: string, text: string) => `<w:r><w:rPr>${props}</w:rPr><w:t xml:space="preserve">${text}</w:t></w:r>`
    const cell = (text: string, tcPr = '') => `<w:tc><w:tcPr>${tcPr}</w:tcPr>${para(text)}</w:tc>`
    const markdown = await body(
      'r.docx',
      await docx(
        `<w:p>${run('<w:b/>', 'B')}${run('<w:b w:val="0"/><w:i/>', ' I')}${run('<w:highlight w:val="green"/>', ' G')}${run('<w:shd w:fill="FFC000"/>', ' S')}` +
          `${run('<w:color w:val="C00000"/><w:u w:val="single"/>', ' C')}<w:hyperlink r:id="L1">${run('', ' go')}</w:hyperlink><w:r><w:br/><w:t>next</w:t></w:r></w:p>` +
          `<w:tbl><w:tr>${cell('a', '<w:gridSpan w:val="2"/>')}${cell('b', '<w:vMerge w:val="restart"/>')}</w:tr><w:tr>${cell('c')}${cell('d')}${cell('gone', '<w:vMerge/>')}</w:tr></w:tbl>`,
        { rels: [{ id: 'L1', type: 'hyperlink', target: 'https://example.org/', external: true }] },
      ),
    )
    expect(markdown).toBe(
      '**B** *I* <mark data-color="#bbf7d0" style="background-color: #bbf7d0; color: inherit">G</mark> ' +
        '<mark data-color="#ffc000" style="background-color: #ffc000; color: inherit">S</mark> <u><span style="color: #c00000">C</span></u> [go](https://example.org/)\n' +
        'next\n\n| a |   | b |\n| --- | --- | --- |\n| c | d |   |',
    )
  })

  test('pictures are stored once with their width; an EMF picture is skipped with a warning', async () => {
    const drawing = (id: string, cx: number) =>
      `<w:r><w:drawing><wp:inline><wp:extent cx="${cx}" cy="1"/><a:graphic><a:graphicData><a:blip r:embed="${id}"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>`
    const stored: string[] = []
    const result = await importDocument(
      fileOf(
        'p.docx',
        await docx(`<w:p>${drawing('P', 1905000)}</w:p><w:p>${drawing('E', 100)}</w:p><w:p>${drawing('P', 95250)}</w:p>`, {
          rels: [
            { id: 'P', type: 'image', target: 'media/one.jpeg' },
            { id: 'E', type: 'image', target: 'media/two.emf' },
          ],
          media: [
            { path: 'word/media/one.jpeg', data: Uint8Array.of(0xff, 0xd8, 0xff) },
            { path: 'word/media/two.emf', data: Uint8Array.of(1) },
          ],
        }),
      ),
      async (bytes, ext) => {
        stored.push(`${ext}:${bytes.length}`)
        return `assets/doc-images/${stored.length}.${ext}`
      },
    )
    expect(stored).toEqual(['jpg:3'])
    expect(result.body).toBe('![](assets/doc-images/1.jpg "200")\n\n![](assets/doc-images/1.jpg "40")')
    expect(result.warnings).toEqual(["An image in a format the app can't show (.emf) was skipped."])
  })

  test('a picture that fails to store fails the import', async () => {
    const drawing = `<w:r><w:drawing><wp:inline><a:graphic><a:graphicData><a:blip r:embed="P"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>`
    const file = fileOf(
      'p.docx',
      await docx(`<w:p>${drawing}</w:p>`, {
        rels: [{ id: 'P', type: 'image', target: 'media/one.png' }],
        media: [{ path: 'word/media/one.png', data: Uint8Array.of(0x89, 0x50) }],
      }),
    )
    await expect(importDocument(file, () => Promise.reject(new Error('The disk is full.')))).rejects.toThrow('The disk is full.')
  })
})

describe('workbooks', () => {
  test('date formats: built-in ids and custom codes', () => {
    expect(isDateFormat('yyyy-mm-dd')).toBe(true)
    expect(isDateFormat('[h]:mm')).toBe(true)
    expect(isDateFormat('"Days: "0')).toBe(false)
    expect(isDateFormat('[Red]#,##0;General')).toBe(false)
    expect(isDateFormat('0.00_m')).toBe(false)
    expect(serialDateText(45000.5)).toBe('2023-03-15 12:00')
    expect(serialDateText(45000)).toBe('2023-03-15')
    expect(serialDateText(0.75)).toBe('18:00')
  })

  test('cell values, a heading per sheet, empty rows and columns dropped', async () => {
    const bytes = await xlsx(
      [
        {
          name: 'Data & more',
          rows: [
            [{ v: 'When' }, null, { v: 'Ok' }, { v: 'N' }],
            [],
            [{ v: 45000.5, s: 1 }, null, { v: true }, { v: 0.1 + 0.2 }],
            [{ v: 45000, s: 2 }, null, { v: false }, { v: 1234567.125 }],
          ],
        },
        { name: 'Empty', rows: [] },
      ],
      '<xf numFmtId="0"/><xf numFmtId="22"/><xf numFmtId="164"/>',
      '<numFmt numFmtId="164" formatCode="dd/mm/yyyy"/>',
    )
    expect(await body('w.xlsx', bytes)).toBe(
      '## Data & more\n\n| When | Ok | N |\n| --- | --- | --- |\n| 2023-03-15 12:00 | TRUE | 0.3 |\n| 2023-03-15 | FALSE | 1234567.125 |',
    )
  })

  test('a 6000-row sheet is cut at 5000 rows with one warning', async () => {
    const rows = Array.from({ length: 6000 }, (_, i) => [{ v: i + 1 }])
    const result = await importDocument(fileOf('big.xlsx', await xlsx([{ name: 'S', rows }])), noAssets)
    const lines = result.body.split('\n')
    expect(lines.length).toBe(5001)
    expect(lines.at(-1)).toBe('| 5000 |')
    expect(result.warnings).toEqual(['Only the first 5000 rows of a sheet are imported.'])
  })

  test('a workbook without cells says so', async () => {
    expect(await importDocument(fileOf('e.xlsx', await xlsx([{ name: 'A', rows: [] }])), noAssets)).toEqual({
      body: '',
      warnings: ['The workbook has no cell data.'],
    })
  })
})
