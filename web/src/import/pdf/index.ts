// The PDF importer: a PDF becomes editable page text (headings, lists, bold and italic,
// tables, figures cut out as pictures, scans read by text recognition) or one picture per
// page. Loaded on first use, with the PDF engine.

import type { PDFDocumentProxy } from 'pdfjs-dist'
import { errorText } from '../../shell/format'
import type { TextLine } from '../../shell/types'
import { Warnings } from '../markdown'
import type { SaveAsset } from '../pictures'
import { cleanBoxes, contains, height, imageBoxesOf, isFigure, width, type Box } from './boxes'
import { cropPng, openPdf, pngOf, readPage, release, renderPage, type Rendered } from './engine'
import { fingerprint } from './fingerprint'
import { columnLayout } from './columns'
import { buildBlocks, buildLines, lineText, type Line } from './layout'
import { looksLikeText, recognisedLines } from './recognition'
import { writePage, type PageBlock } from './write'

export { titleFromPdfName } from './recognition'

/** Reads a PNG picture's text: the backend's "ocr_image". */
export type Recognise = (png: Uint8Array) => Promise<TextLine[]>
export type Progress = (page: number, total: number) => void

export interface EditableResult {
  body: string
  pages: number
  ocrPages: number
  warnings: string[]
}

export interface ImagesResult {
  body: string
  pages: number
}

const OCR_BUDGET = 40
/** Figures smaller than this (in page units) on their shorter side are not worth reading. */
const MIN_OCR_SIDE = 60
const CSS_PER_POINT = 96 / 72
/** Pages whose text holds fewer characters than this are scans. */
const SCANNED_BELOW = 10

const pictureWidth = (box: Box) => Math.min(4000, Math.max(40, Math.round(width(box) * CSS_PER_POINT)))
const nonSpace = (text: string) => text.replace(/\s/g, '').length
const centreInside = (box: Box, line: Line) => contains(box, (line.x0 + line.x1) / 2, (line.top + line.base) / 2)

async function withDocument<T>(bytes: Uint8Array, body: (doc: PDFDocumentProxy) => Promise<T>): Promise<T> {
  const { doc, close } = await openPdf(bytes)
  try {
    return await body(doc)
  } finally {
    await close().catch(() => undefined)
  }
}

/** The state one editable import keeps across pages. */
class Reading {
  ocrOn: boolean
  budget = OCR_BUDGET
  ocrPages = 0
  readonly seen = new Set<string>()
  /** Characters of page text per rounded text size. */
  readonly sizes = new Map<number, number>()
  readonly warnings = new Warnings()

  constructor(
    readonly saveAsset: SaveAsset,
    readonly ocr: Recognise | null,
  ) {
    this.ocrOn = ocr !== null
  }

  count(lines: Line[]): void {
    for (const line of lines) {
      const size = Math.round(line.size)
      this.sizes.set(size, (this.sizes.get(size) ?? 0) + nonSpace(lineText(line)))
    }
  }

  bodySize(): number {
    let best = 11
    let most = 0
    for (const [size, chars] of this.sizes) {
      if (chars > most) {
        best = size
        most = chars
      }
    }
    return best
  }
}

/** A figure cut out of the rendered page, stored once per document, with the text inside it. */
async function figureBlocks(reading: Reading, rendered: Rendered, box: Box, figure: boolean, inside: Line[]): Promise<PageBlock[]> {
  const png = await cropPng(rendered, box)
  const print = fingerprint(png)
  if (reading.seen.has(print)) return buildBlocks(inside, true)
  let lines = inside
  if (figure && lines.length === 0 && reading.ocrOn && reading.ocr && reading.budget > 0 && Math.min(width(box), height(box)) >= MIN_OCR_SIDE) {
    reading.budget--
    try {
      const items = await reading.ocr(png)
      if (looksLikeText(items)) lines = recognisedLines(items, rendered.scale, { x: box.x0, y: box.y0 })
    } catch {
      reading.ocrOn = false
    }
  }
  const path = await reading.saveAsset(png, 'png')
  reading.seen.add(print)
  return [{ kind: 'image', markdown: `![](${path} "${pictureWidth(box)}")`, top: box.y0, text: buildBlocks(lines, false) }]
}

async function readEditablePage(doc: PDFDocumentProxy, number: number, reading: Reading): Promise<PageBlock[]> {
  const page = await doc.getPage(number)
  let rendered: Rendered | null = null
  try {
    const content = await readPage(page, imageBoxesOf)
    const scanned = content.fragments.reduce((n, f) => n + nonSpace(f.text), 0) < SCANNED_BELOW
    const boxes = cleanBoxes(content.imageBoxes, content.width, content.height, scanned)
    if (boxes.length > 0 || (scanned && reading.ocrOn)) rendered = await renderPage(page)

    // Two columns are read one after the other; otherwise top to bottom.
    const columns = scanned ? null : columnLayout(content.fragments, content.width)
    let lines: Line[] = []
    if (!scanned) lines = columns?.lines ?? buildLines(content.fragments)
    else if (reading.ocrOn && reading.ocr && rendered) {
      try {
        lines = recognisedLines(await reading.ocr(await pngOf(rendered.canvas)), rendered.scale)
        if (lines.length > 0) reading.ocrPages++
      } catch (error) {
        reading.warnings.add(`Scanned pages couldn't be read: ${errorText(error)}`)
        reading.ocrOn = false
      }
    }
    if (scanned && lines.length === 0) {
      // Nothing to read: the page is kept as it looks.
      rendered ??= await renderPage(page)
      const path = await reading.saveAsset(await pngOf(rendered.canvas), 'png')
      const whole = { x0: 0, y0: 0, x1: content.width, y1: content.height }
      return [{ kind: 'image', markdown: `![](${path} "${pictureWidth(whole)}")`, top: 0, text: [] }]
    }

    const figures = boxes.filter((box) => isFigure(box, content.width, content.height))
    const insideOf = new Map<Box, Line[]>(boxes.map((box) => [box, []]))
    const pageLines: Line[] = []
    for (const line of lines) {
      const figure = figures.find((box) => centreInside(box, line))
      if (figure) insideOf.get(figure)!.push(line)
      else pageLines.push(line)
    }
    reading.count(pageLines)
    const blocks: PageBlock[] = buildBlocks(pageLines, true)
    const key = new Map<PageBlock, number>()
    for (const block of blocks) {
      const at = block.kind === 'text' ? block.lines[0] : block.kind === 'table' ? block : { x0: 0, x1: 0 }
      key.set(block, columns ? columns.key(block.top, at.x0, at.x1) : block.top)
    }
    for (const box of boxes) {
      for (const block of await figureBlocks(reading, rendered!, box, figures.includes(box), insideOf.get(box)!)) {
        blocks.push(block)
        key.set(block, columns ? columns.key(box.y0, box.x0, box.x1) : block.top)
      }
    }
    return blocks.sort((a, b) => key.get(a)! - key.get(b)!)
  } finally {
    if (rendered) release(rendered.canvas)
    page.cleanup()
  }
}

/** The PDF as editable page text. */
export async function importPdfEditable(bytes: Uint8Array, saveAsset: SaveAsset, ocr: Recognise | null, progress: Progress): Promise<EditableResult> {
  return withDocument(bytes, async (doc) => {
    const reading = new Reading(saveAsset, ocr)
    const pages: PageBlock[][] = []
    for (let number = 1; number <= doc.numPages; number++) {
      progress(number, doc.numPages)
      pages.push(await readEditablePage(doc, number, reading))
    }
    const bodySize = reading.bodySize()
    const body = pages
      .map((blocks) => writePage(blocks, bodySize))
      .filter((text) => text.trim() !== '')
      .join('\n\n')
    if (body === '') reading.warnings.add('No text or images could be read from this PDF.')
    return { body, pages: doc.numPages, ocrPages: reading.ocrPages, warnings: reading.warnings.all }
  })
}

/** The PDF as one picture per page. */
export async function renderPdfPages(bytes: Uint8Array, saveAsset: SaveAsset, progress: Progress): Promise<ImagesResult> {
  return withDocument(bytes, async (doc) => {
    const lines: string[] = []
    for (let number = 1; number <= doc.numPages; number++) {
      progress(number, doc.numPages)
      const page = await doc.getPage(number)
      const rendered = await renderPage(page)
      try {
        lines.push(`![](${await saveAsset(await pngOf(rendered.canvas), 'png')})`)
      } finally {
        release(rendered.canvas)
        page.cleanup()
      }
    }
    return { body: lines.join('\n'), pages: doc.numPages }
  })
}
