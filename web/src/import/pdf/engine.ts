// The PDF engine (pdf.js with its worker, loaded on first use): opening a document, reading a
// page's text, drawing operations and size, and rendering pages or parts of them as PNG.

import * as pdfjs from 'pdfjs-dist'
import type { PDFDocumentProxy, PDFPageProxy } from 'pdfjs-dist'
import type { TextItem } from 'pdfjs-dist/types/src/display/api'
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url'
import type { Box, DrawOp, Matrix } from './boxes'
import type { Fragment } from './layout'

pdfjs.GlobalWorkerOptions.workerSrc = workerUrl

/** Where the built page keeps the engine's data files (fonts, character maps, decoders). */
const DATA = `${import.meta.env.BASE_URL}pdfjs/`

export interface OpenPdf {
  doc: PDFDocumentProxy
  /** Releases the document and everything the engine keeps for it. */
  close: () => Promise<void>
}

export async function openPdf(bytes: Uint8Array): Promise<OpenPdf> {
  const task = pdfjs.getDocument({
    // The engine takes ownership of the bytes it is given.
    data: bytes.slice(),
    cMapUrl: `${DATA}cmaps/`,
    cMapPacked: true,
    standardFontDataUrl: `${DATA}standard_fonts/`,
    wasmUrl: `${DATA}wasm/`,
    iccUrl: `${DATA}iccs/`,
    enableXfa: false,
  })
  try {
    const doc = await task.promise
    return { doc, close: () => task.destroy() }
  } catch (error) {
    await task.destroy().catch(() => undefined)
    const name = (error as { name?: string } | null)?.name
    if (name === 'PasswordException') throw new Error('This PDF is password-protected.')
    const message = error instanceof Error ? error.message : String(error)
    throw new Error(`Couldn't open the PDF: ${message}`)
  }
}

const BOLD = /bold|black|heavy|semibold|demi/i
const ITALIC = /italic|oblique/i

export interface PageContent {
  width: number
  height: number
  fragments: Fragment[]
  /** Image drawings' boxes in page units (y down). */
  imageBoxes: Box[]
}

function fontName(page: PDFPageProxy, id: string): string {
  try {
    if (!page.commonObjs.has(id)) return ''
    const font = page.commonObjs.get(id) as { name?: string } | null
    return font?.name ?? ''
  } catch {
    return ''
  }
}

/** The engine's drawing operations, in the neutral terms the box finder reads. */
function drawOps(fnArray: number[], argsArray: unknown[][]): DrawOp[] {
  const OPS = pdfjs.OPS
  const ops: DrawOp[] = []
  const image = (matrices?: Matrix[]) => {
    if (!matrices) ops.push({ op: 'image' })
    else
      for (const matrix of matrices) {
        ops.push({ op: 'save' }, { op: 'transform', matrix }, { op: 'image' }, { op: 'restore' })
      }
  }
  fnArray.forEach((fn, i) => {
    const args = argsArray[i] ?? []
    switch (fn) {
      case OPS.save:
        ops.push({ op: 'save' })
        break
      case OPS.restore:
        ops.push({ op: 'restore' })
        break
      case OPS.transform:
        ops.push({ op: 'transform', matrix: args as Matrix })
        break
      case OPS.paintFormXObjectBegin:
        ops.push({ op: 'formBegin', matrix: Array.isArray(args[0]) && args[0].length === 6 ? (args[0] as Matrix) : null })
        break
      case OPS.paintFormXObjectEnd:
        ops.push({ op: 'formEnd' })
        break
      case OPS.paintImageXObject:
      case OPS.paintInlineImageXObject:
      case OPS.paintImageMaskXObject:
      case OPS.paintSolidColorImageMask:
        image()
        break
      case OPS.paintInlineImageXObjectGroup:
      case OPS.paintImageMaskXObjectGroup: {
        const list = (fn === OPS.paintInlineImageXObjectGroup ? args[1] : args[0]) as { transform?: Matrix }[] | undefined
        image((list ?? []).map((item) => item.transform).filter((m): m is Matrix => Array.isArray(m)))
        break
      }
      case OPS.paintImageXObjectRepeat:
      case OPS.paintImageMaskXObjectRepeat: {
        // [image, scaleX, scaleY, positions] and [mask, scaleX, skewX, skewY, scaleY, positions].
        const [a, b, c, d, positions] = (
          fn === OPS.paintImageXObjectRepeat ? [args[1], 0, 0, args[2], args[3]] : [args[1], args[2], args[3], args[4], args[5]]
        ) as [number, number, number, number, number[] | undefined]
        const matrices: Matrix[] = []
        for (let p = 0; positions && p + 1 < positions.length; p += 2) matrices.push([a, b, c, d, positions[p], positions[p + 1]])
        image(matrices)
        break
      }
    }
  })
  return ops
}

export async function readPage(page: PDFPageProxy, boxesOf: (ops: DrawOp[]) => Box[]): Promise<PageContent> {
  const viewport = page.getViewport({ scale: 1 })
  const operators = await page.getOperatorList()
  const text = await page.getTextContent()
  const toPage = (x: number, y: number) => viewport.convertToViewportPoint(x, y) as [number, number]

  const imageBoxes = boxesOf(drawOps(operators.fnArray, operators.argsArray)).map((box) => {
    const corners = [toPage(box.x0, box.y0), toPage(box.x1, box.y1), toPage(box.x0, box.y1), toPage(box.x1, box.y0)]
    const xs = corners.map((c) => c[0])
    const ys = corners.map((c) => c[1])
    return { x0: Math.min(...xs), y0: Math.min(...ys), x1: Math.max(...xs), y1: Math.max(...ys) }
  })

  const fonts = new Map<string, string>()
  const fragments: Fragment[] = []
  for (const item of text.items) {
    if (!('str' in item)) continue
    const t = item as TextItem
    if (t.str === '') continue
    const [, , c, d, e, f] = t.transform as number[]
    const [x, base] = toPage(e, f)
    let name = fonts.get(t.fontName)
    if (name === undefined) fonts.set(t.fontName, (name = fontName(page, t.fontName)))
    const vertical = Math.hypot(c, d)
    fragments.push({
      text: t.str,
      x,
      base,
      width: Math.abs(t.width),
      size: vertical || t.height || 10,
      bold: BOLD.test(name),
      italic: ITALIC.test(name),
    })
  }
  return { width: viewport.width, height: viewport.height, fragments, imageBoxes }
}

const MAX_SIDE = 8192
const MAX_PIXELS = 8192 * 8192

/** A rendered page and the scale it was drawn at (2, unless the page is too large for a canvas). */
export interface Rendered {
  canvas: HTMLCanvasElement
  scale: number
}

export function renderScale(width: number, height: number, wanted = 2): number {
  return Math.min(wanted, MAX_SIDE / Math.max(width, height, 1), Math.sqrt(MAX_PIXELS / Math.max(1, width * height)))
}

export async function renderPage(page: PDFPageProxy, wanted = 2): Promise<Rendered> {
  const base = page.getViewport({ scale: 1 })
  const scale = renderScale(base.width, base.height, wanted)
  const viewport = page.getViewport({ scale })
  const canvas = document.createElement('canvas')
  canvas.width = Math.max(1, Math.ceil(viewport.width))
  canvas.height = Math.max(1, Math.ceil(viewport.height))
  const context = canvas.getContext('2d')
  if (!context) throw new Error("Couldn't create a canvas to render the PDF.")
  // Pages without a background of their own are white on paper.
  context.fillStyle = '#ffffff'
  context.fillRect(0, 0, canvas.width, canvas.height)
  await page.render({ canvas, viewport }).promise
  return { canvas, scale }
}

export function pngOf(canvas: HTMLCanvasElement): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => {
      if (!blob) {
        reject(new Error("Couldn't encode a rendered PDF page."))
        return
      }
      blob.arrayBuffer().then((buffer) => resolve(new Uint8Array(buffer)), reject)
    }, 'image/png')
  })
}

/** A part of a rendered page (in page units) as PNG. */
export async function cropPng(rendered: Rendered, box: Box): Promise<Uint8Array> {
  const { canvas, scale } = rendered
  const x = Math.max(0, Math.floor(box.x0 * scale))
  const y = Math.max(0, Math.floor(box.y0 * scale))
  const w = Math.max(1, Math.min(canvas.width - x, Math.ceil((box.x1 - box.x0) * scale)))
  const h = Math.max(1, Math.min(canvas.height - y, Math.ceil((box.y1 - box.y0) * scale)))
  const crop = document.createElement('canvas')
  crop.width = w
  crop.height = h
  const context = crop.getContext('2d')
  if (!context) throw new Error("Couldn't create a canvas to render the PDF.")
  context.drawImage(canvas, x, y, w, h, 0, 0, w, h)
  try {
    return await pngOf(crop)
  } finally {
    release(crop)
  }
}

/** Gives a canvas's memory back at once instead of at the next collection. */
export function release(canvas: HTMLCanvasElement): void {
  canvas.width = 0
  canvas.height = 0
}
