// Old binary PowerPoint files (.ppt): the slide text from the record tree, each slide a
// heading and a bullet list.

import { openCompoundFile, streamBytes } from './doc'
import { BlockWriter, escapeText, type Warnings } from './markdown'
import { decodeWindows1252 } from './text'

const SLIDE_LIST_WITH_TEXT = 4080
const SLIDE = 1006
const SLIDE_PERSIST = 1011
const TEXT_HEADER = 3999
const TEXT_CHARS = 4000
const TEXT_BYTES = 4008
const SKIPPED = new Set([1016, 1008, 4040])
const TITLE_TYPES = new Set([0, 6])

const UTF16 = new TextDecoder('utf-16le')

interface SlideText {
  title: string | null
  lines: string[]
}

class SlideCollector {
  readonly slides: SlideText[] = []
  /** The slide the slide list is filling, and the one the last slide record started. */
  private listIndex = -1
  private slideIndex = -1
  private textType = -1

  private slide(index: number): SlideText | null {
    if (index < 0) return null
    while (this.slides.length <= index) this.slides.push({ title: null, lines: [] })
    return this.slides[index]
  }

  startListEntry(): void {
    this.listIndex++
    this.slide(this.listIndex)
  }

  startSlide(): void {
    this.slideIndex++
  }

  setTextType(type: number): void {
    this.textType = type
  }

  text(value: string, inList: boolean): void {
    const slide = this.slide(inList ? this.listIndex : this.slideIndex)
    if (!slide) return
    const lines = value.split(/[\r\v\n]/)
    if (TITLE_TYPES.has(this.textType)) {
      const title = lines.join(' ').replace(/\s+/g, ' ').trim()
      // The slide record repeats the title the slide list already gave.
      if (slide.title === null || slide.title === title) {
        slide.title = title
        return
      }
    }
    for (const line of lines) if (!slide.lines.includes(line)) slide.lines.push(line)
  }
}

function readRecords(data: Uint8Array, from: number, to: number, collector: SlideCollector, inList: boolean, depth: number): void {
  const view = new DataView(data.buffer, data.byteOffset, data.byteLength)
  let pos = from
  while (pos + 8 <= to) {
    const verInst = view.getUint16(pos, true)
    const type = view.getUint16(pos + 2, true)
    const length = view.getUint32(pos + 4, true)
    const start = pos + 8
    const end = Math.min(to, start + length)
    pos = end
    if ((verInst & 0xf) === 0xf) {
      if (depth > 64 || SKIPPED.has(type)) continue
      if (type === SLIDE_LIST_WITH_TEXT) {
        if (verInst >> 4 === 0) readRecords(data, start, end, collector, true, depth + 1)
        continue
      }
      if (type === SLIDE) collector.startSlide()
      readRecords(data, start, end, collector, inList, depth + 1)
      continue
    }
    if (type === SLIDE_PERSIST && inList) collector.startListEntry()
    else if (type === TEXT_HEADER && end - start >= 4) collector.setTextType(view.getUint32(start, true))
    else if (type === TEXT_CHARS) collector.text(UTF16.decode(data.subarray(start, end - ((end - start) % 2))), inList)
    else if (type === TEXT_BYTES) collector.text(decodeWindows1252(data.subarray(start, end)), inList)
  }
}

export function importOldPresentation(bytes: Uint8Array, warnings: Warnings): string {
  const container = openCompoundFile(bytes)
  const stream = container ? streamBytes(container, 'PowerPoint Document') : null
  if (!stream) throw new Error("This file isn't a PowerPoint presentation.")
  const collector = new SlideCollector()
  readRecords(stream, 0, stream.length, collector, false, 0)
  const out = new BlockWriter()
  collector.slides.forEach((slide, index) => {
    const lines = slide.lines.filter((line) => line.trim() !== '')
    if (!slide.title && lines.length === 0) return
    out.block(`## ${slide.title ? escapeText(slide.title) : `Slide ${index + 1}`}`)
    for (const line of lines) out.item(0, '-', escapeText(line.trim()))
  })
  warnings.add('Older .ppt files come in as slide text only (no images or layout).')
  return out.toMarkdown()
}
