import { expect, test } from 'vitest'
import { pageProgressText } from './entry'
import { documentAsPageText, documentIntoPageText, nothingReadText, pdfAsPageText, pdfExtras, pdfIntoPageText } from './notices'

test('notices of the import flows', () => {
  expect(documentAsPageText('a.docx', 'a', [])).toBe('Imported "a.docx" into "a"')
  expect(documentAsPageText('a.docx', 'a', ['One.', 'Two.'])).toBe('Imported "a.docx" into "a" — One. Two.')
  expect(documentIntoPageText('b.csv', [])).toBe('Imported "b.csv"')
  expect(nothingReadText('c.txt', [])).toBe('Nothing could be read from "c.txt".')
  expect(nothingReadText('c.xlsx', ['The workbook has no cell data.'])).toBe('The workbook has no cell data.')
  expect(pdfAsPageText(1, 'R', pdfExtras(0, []))).toBe('Imported 1 page into "R"')
  expect(pdfAsPageText(3, 'R', pdfExtras(2, ['W.']))).toBe('Imported 3 pages into "R" (2 scanned pages read with OCR) — W.')
  expect(pdfIntoPageText(2, 'r.pdf', pdfExtras(1, []))).toBe('Imported 2 pages from "r.pdf" (1 scanned page read with OCR)')
})

test("the page's card while importing and exporting", () => {
  const idle = { running: 0, notice: null, pdf: null }
  expect(pageProgressText(true, idle)).toBe('Exporting…')
  expect(pageProgressText(false, { ...idle, running: 1 })).toBe('Importing…')
  expect(pageProgressText(false, { ...idle, running: 1, page: 2, total: 5 })).toBe('Importing… 2/5')
  expect(pageProgressText(true, { ...idle, running: 1 })).toBe('Exporting · Importing…')
})
