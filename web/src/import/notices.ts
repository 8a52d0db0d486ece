// The texts the import flows show.

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`

/** " — " and the warnings, when there are any. */
export function warningsText(warnings: string[]): string {
  return warnings.length > 0 ? ` — ${warnings.join(' ')}` : ''
}

/** After a PDF: how many scanned pages text recognition read, then the warnings. */
export function pdfExtras(ocrPages: number, warnings: string[]): string {
  const ocr = ocrPages > 0 ? ` (${ocrPages} scanned page${ocrPages > 1 ? 's' : ''} read with OCR)` : ''
  return ocr + warningsText(warnings)
}

/** When nothing came out of a file: the importer's first warning, or this. */
export function nothingReadText(fileName: string, warnings: string[]): string {
  return warnings[0] ?? `Nothing could be read from "${fileName}".`
}

export function documentAsPageText(fileName: string, title: string, warnings: string[]): string {
  return `Imported "${fileName}" into "${title}"${warningsText(warnings)}`
}

export function pdfAsPageText(pages: number, title: string, extras: string): string {
  return `Imported ${plural(pages, 'page')} into "${title}"${extras}`
}

export function documentIntoPageText(fileName: string, warnings: string[]): string {
  return `Imported "${fileName}"${warningsText(warnings)}`
}

export function pdfIntoPageText(pages: number, fileName: string, extras: string): string {
  return `Imported ${plural(pages, 'page')} from "${fileName}"${extras}`
}
