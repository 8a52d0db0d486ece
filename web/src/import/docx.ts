// Word documents (.docx): paragraphs with their styles and numbering, formatted runs, links,
// pictures and tables become note Markdown.

import {
  BlockWriter,
  escapeLineStart,
  escapeText,
  formatRuns,
  runsText,
  splitRunLines,
  tableMarkdown,
  type Run,
  type Warnings,
} from './markdown'
import { OfficePackage, type Relationship } from './package'
import { PictureStore, type SaveAsset } from './pictures'
import { attr, child, childElements, children, descendants, flag, intAttr, path, relAttr, type XmlElement } from './xml'

/** Word's fixed highlight colours, as the note's highlight colours. */
export const HIGHLIGHT_COLOURS: Record<string, string> = {
  yellow: '#fef08a',
  green: '#bbf7d0',
  cyan: '#a5f3fc',
  magenta: '#f5d0fe',
  blue: '#bfdbfe',
  red: '#fecaca',
  darkBlue: '#93c5fd',
  darkCyan: '#99f6e4',
  darkGreen: '#86efac',
  darkMagenta: '#e9d5ff',
  darkRed: '#fca5a5',
  darkYellow: '#fde68a',
  darkGray: '#9ca3af',
  lightGray: '#e5e7eb',
  black: '#9ca3af',
}

type RunFormat = Omit<Run, 'text' | 'link'>

interface Style {
  name: string
  basedOn: string | null
  pPr: XmlElement | null
  rPr: XmlElement | null
}

interface Context {
  rels: Map<string, Relationship>
  styles: Map<string, Style>
  /** Per numbering instance, per level: whether the level is numbered (rather than bulleted). */
  numbering: Map<string, Map<number, boolean>>
  pictures: PictureStore
}

/** A picture found in the document: its part and displayed width. */
interface PictureRef {
  part: string
  widthEmu?: number
}

const HEX_COLOUR = /^[0-9a-fA-F]{6}$/

/** The style and the styles it is based on, nearest first (cycles cut). */
function styleChain(ctx: Context, id: string | null): Style[] {
  const chain: Style[] = []
  const seen = new Set<string>()
  while (id && !seen.has(id)) {
    seen.add(id)
    const style = ctx.styles.get(id)
    if (!style) break
    chain.push(style)
    id = style.basedOn
  }
  return chain
}

/** A run property: the run's own, else its character style's. */
function runProperty(rPrs: (XmlElement | null)[], name: string): XmlElement | null {
  for (const rPr of rPrs) {
    const el = child(rPr, name)
    if (el) return el
  }
  return null
}

function runFormat(rPr: XmlElement | null, ctx: Context): RunFormat {
  const rPrs = [rPr, ...styleChain(ctx, attr(child(rPr, 'rStyle'), 'val')).map((s) => s.rPr)]
  const prop = (name: string) => runProperty(rPrs, name)
  const format: RunFormat = {
    bold: flag(prop('b')),
    italic: flag(prop('i')),
    strike: flag(prop('strike')) || flag(prop('dstrike')),
  }
  const u = prop('u')
  format.underline = u !== null && attr(u, 'val') !== 'none'
  const color = attr(prop('color'), 'val')
  if (color && HEX_COLOUR.test(color) && color !== '000000') format.color = `#${color.toLowerCase()}`
  const highlight = attr(prop('highlight'), 'val')
  const fill = attr(prop('shd'), 'fill')?.toLowerCase()
  if (highlight && HIGHLIGHT_COLOURS[highlight]) format.highlight = HIGHLIGHT_COLOURS[highlight]
  else if (fill && HEX_COLOUR.test(fill) && fill !== 'ffffff' && fill !== '000000') format.highlight = `#${fill}`
  return format
}

/** What one paragraph holds: its runs (breaks as newlines) and pictures. */
class ParagraphContent {
  runs: Run[] = []
  pictures: PictureRef[] = []

  text(text: string, format: RunFormat = {}, link?: string): void {
    const { bold, italic, underline, strike, color, highlight } = format
    this.runs.push({ text, bold, italic, underline, strike, color, highlight, link })
  }
}

const SKIPPED_INLINE = new Set(['del', 'moveFrom', 'proofErr', 'bookmarkStart', 'bookmarkEnd', 'instrText', 'delText'])

function isProperties(el: XmlElement): boolean {
  return el.localName.endsWith('Pr')
}

/** Markup-compatibility blocks hold alternatives of one thing: read the first only. */
function chosenAlternative(el: XmlElement): XmlElement | null {
  return child(el, 'Choice') ?? child(el, 'Fallback')
}

function collectPictures(el: XmlElement, content: ParagraphContent, ctx: Context): void {
  const extent = descendants(el, 'extent').find((e) => attr(e, 'cx') !== null)
  const cx = extent ? Number(attr(extent, 'cx')) : undefined
  const ids = [
    ...descendants(el, 'blip').map((b) => relAttr(b, 'embed')),
    ...descendants(el, 'imagedata').map((d) => relAttr(d, 'id')),
  ]
  for (const id of ids) {
    const rel = id ? ctx.rels.get(id) : undefined
    if (rel && !rel.external) content.pictures.push({ part: rel.target, widthEmu: cx })
  }
  // Text boxes drawn in the paragraph: their paragraphs as lines of their own.
  for (const box of descendants(el, 'txbxContent')) {
    for (const p of descendants(box, 'p')) {
      content.text('\n')
      readInline(p, content, ctx)
    }
    content.text('\n')
  }
}

function readRun(r: XmlElement, content: ParagraphContent, ctx: Context, link: string | undefined): void {
  const format = runFormat(child(r, 'rPr'), ctx)
  const visit = (parent: XmlElement) => {
    for (const el of childElements(parent)) {
      switch (el.localName) {
        case 't':
          content.text(el.textContent ?? '', format, link)
          break
        case 'tab':
          content.text('\t', format, link)
          break
        case 'br':
        case 'cr':
          if (attr(el, 'type') !== 'page') content.text('\n')
          break
        case 'noBreakHyphen':
          content.text('-', format, link)
          break
        case 'sym':
          content.text('•', format, link)
          break
        case 'drawing':
        case 'pict':
        case 'object':
          collectPictures(el, content, ctx)
          break
        case 'AlternateContent': {
          const chosen = chosenAlternative(el)
          if (chosen) visit(chosen)
          break
        }
      }
    }
  }
  visit(r)
}

/** The runs and pictures inside a paragraph (or anything holding runs). */
function readInline(parent: XmlElement, content: ParagraphContent, ctx: Context, link?: string): void {
  for (const el of childElements(parent)) {
    const name = el.localName
    if (SKIPPED_INLINE.has(name) || isProperties(el)) continue
    if (name === 'r') readRun(el, content, ctx, link)
    else if (name === 'hyperlink') {
      const rel = ctx.rels.get(relAttr(el, 'id') ?? '')
      readInline(el, content, ctx, rel?.external ? rel.target : link)
    } else if (name === 'AlternateContent') {
      const chosen = chosenAlternative(el)
      if (chosen) readInline(chosen, content, ctx, link)
    } else if (name === 'drawing' || name === 'pict' || name === 'object') collectPictures(el, content, ctx)
    else readInline(el, content, ctx, link)
  }
}

function paragraphStyle(p: XmlElement, ctx: Context): Style[] {
  return styleChain(ctx, attr(path(p, 'pPr', 'pStyle'), 'val'))
}

/** 1 to 4 for a heading paragraph, else 0. */
function headingLevel(p: XmlElement, styles: Style[]): number {
  const name = styles[0]?.name ?? ''
  const heading = /^heading\s*(\d+)/.exec(name)
  if (heading) return Math.min(4, Math.max(1, Number(heading[1])))
  if (name === 'title') return 1
  if (name === 'subtitle') return 2
  const outline = [child(p, 'pPr'), ...styles.map((s) => s.pPr)]
    .map((pPr) => intAttr(child(pPr, 'outlineLvl'), 'val'))
    .find((level) => level !== null)
  return outline !== undefined && outline !== null && outline >= 0 && outline <= 2 ? outline + 1 : 0
}

/** The paragraph's list numbering (its own, else its style's): instance and level. */
function numberingOf(p: XmlElement, styles: Style[]): { numId: string; level: number } | null {
  let numId: string | null = null
  let level: number | null = null
  for (const pPr of [child(p, 'pPr'), ...styles.map((s) => s.pPr)]) {
    const numPr = child(pPr, 'numPr')
    if (!numPr) continue
    numId ??= attr(child(numPr, 'numId'), 'val')
    level ??= intAttr(child(numPr, 'ilvl'), 'val')
  }
  if (!numId || numId === '0') return null
  return { numId, level: Math.max(0, Math.min(8, level ?? 0)) }
}

function lineMarkdown(runs: Run[]): string {
  return formatRuns(runs).trimEnd()
}

function writePictures(refs: PictureRef[], ctx: Context, out: BlockWriter): void {
  for (const ref of refs) {
    const markdown = ctx.pictures.picture(ref.part, ref.widthEmu)
    if (markdown) out.block(markdown)
  }
}

function writeParagraph(p: XmlElement, ctx: Context, out: BlockWriter): void {
  const content = new ParagraphContent()
  readInline(p, content, ctx)
  const text = runsText(content.runs)
  if (text.trim() === '') {
    if (content.pictures.length === 0) out.blank()
    writePictures(content.pictures, ctx, out)
    return
  }
  const styles = paragraphStyle(p, ctx)
  const heading = headingLevel(p, styles)
  const numbering = heading ? null : numberingOf(p, styles)
  if (heading) {
    out.block(`${'#'.repeat(heading)} ${escapeText(text.replace(/\s+/g, ' ').trim())}`)
  } else if (numbering) {
    const numbered = ctx.numbering.get(numbering.numId)?.get(numbering.level) ?? false
    const lines = splitRunLines(content.runs)
      .map((runs) => formatRuns(runs).trim())
      .filter((line) => line !== '')
    out.item(numbering.level, numbered ? '1.' : '-', lines.join('<br>'))
  } else {
    for (const runs of splitRunLines(content.runs)) {
      const line = lineMarkdown(runs)
      if (line.trim() === '') out.blank()
      else out.line(escapeLineStart(line))
    }
  }
  writePictures(content.pictures, ctx, out)
}

/** The elements a container holds once content controls and wrappers are looked through. */
function unwrapped(parent: XmlElement, wanted: string): XmlElement[] {
  const out: XmlElement[] = []
  for (const el of childElements(parent)) {
    if (el.localName === wanted) out.push(el)
    else if (el.localName === 'sdt') {
      const content = child(el, 'sdtContent')
      if (content) out.push(...unwrapped(content, wanted))
    } else if (['customXml', 'ins', 'smartTag', 'moveTo'].includes(el.localName)) out.push(...unwrapped(el, wanted))
  }
  return out
}

function insideTextBox(el: XmlElement, root: XmlElement): boolean {
  for (let at = el.parent; at && at !== root; at = at.parent) if (at.localName === 'txbxContent') return true
  return false
}

/** A cell's text: its paragraphs (nested tables' too) formatted and joined with <br>. */
function cellMarkdown(tc: XmlElement, ctx: Context, pictures: PictureRef[]): string {
  const lines: string[] = []
  for (const p of descendants(tc, 'p')) {
    // Paragraphs of text boxes are read with the paragraph that holds them.
    if (insideTextBox(p, tc)) continue
    const content = new ParagraphContent()
    readInline(p, content, ctx)
    pictures.push(...content.pictures)
    const line = formatRuns(content.runs.map((run) => ({ ...run, text: run.text.replace(/\n/g, ' ') }))).trim()
    if (line !== '') lines.push(line)
  }
  return lines.join('<br>')
}

function writeTable(tbl: XmlElement, ctx: Context, out: BlockWriter): void {
  const pictures: PictureRef[] = []
  const rows: string[][] = []
  for (const tr of unwrapped(tbl, 'tr')) {
    const cells: string[] = []
    const before = intAttr(path(tr, 'trPr', 'gridBefore'), 'val') ?? 0
    for (let i = 0; i < Math.min(before, 63); i++) cells.push('')
    for (const tc of unwrapped(tr, 'tc')) {
      const tcPr = child(tc, 'tcPr')
      const vMerge = child(tcPr, 'vMerge')
      const continued = vMerge !== null && attr(vMerge, 'val') !== 'restart'
      cells.push(continued ? '' : cellMarkdown(tc, ctx, pictures))
      const span = intAttr(child(tcPr, 'gridSpan'), 'val') ?? 1
      for (let i = 1; i < Math.min(span, 64); i++) cells.push('')
    }
    rows.push(cells)
  }
  out.block(tableMarkdown(rows))
  writePictures(pictures, ctx, out)
}

function writeBody(parent: XmlElement, ctx: Context, out: BlockWriter): void {
  for (const el of childElements(parent)) {
    switch (el.localName) {
      case 'p':
        writeParagraph(el, ctx, out)
        break
      case 'tbl':
        writeTable(el, ctx, out)
        break
      case 'sdt': {
        const content = child(el, 'sdtContent')
        if (content) writeBody(content, ctx, out)
        break
      }
      case 'customXml':
      case 'ins':
      case 'smartTag':
      case 'moveTo':
        writeBody(el, ctx, out)
        break
      case 'AlternateContent': {
        const chosen = chosenAlternative(el)
        if (chosen) writeBody(chosen, ctx, out)
        break
      }
    }
  }
}

function readStyles(doc: XmlElement | null): Map<string, Style> {
  const styles = new Map<string, Style>()
  const root = doc
  if (!root) return styles
  for (const style of children(root, 'style')) {
    const id = attr(style, 'styleId')
    if (!id) continue
    styles.set(id, {
      name: (attr(child(style, 'name'), 'val') ?? '').toLowerCase(),
      basedOn: attr(child(style, 'basedOn'), 'val'),
      pPr: child(style, 'pPr'),
      rPr: child(style, 'rPr'),
    })
  }
  return styles
}

function levelsNumbered(parent: XmlElement | null, into: Map<number, boolean>): void {
  if (!parent) return
  for (const lvl of children(parent, 'lvl')) {
    const level = intAttr(lvl, 'ilvl') ?? 0
    const format = attr(child(lvl, 'numFmt'), 'val') ?? 'decimal'
    into.set(level, format !== 'bullet' && format !== 'none')
  }
}

function readNumbering(doc: XmlElement | null): Map<string, Map<number, boolean>> {
  const out = new Map<string, Map<number, boolean>>()
  const root = doc
  if (!root) return out
  const abstract = new Map<string, XmlElement>()
  for (const def of children(root, 'abstractNum')) abstract.set(attr(def, 'abstractNumId') ?? '', def)
  for (const num of children(root, 'num')) {
    const levels = new Map<number, boolean>()
    levelsNumbered(abstract.get(attr(child(num, 'abstractNumId'), 'val') ?? '') ?? null, levels)
    for (const override of children(num, 'lvlOverride')) levelsNumbered(override, levels)
    out.set(attr(num, 'numId') ?? '', levels)
  }
  return out
}

export async function importWordPackage(pkg: OfficePackage, saveAsset: SaveAsset, warnings: Warnings): Promise<string> {
  const document = await pkg.xml('word/document.xml')
  if (!document) throw new Error("This file isn't a Word document (word/document.xml is missing).")
  const body = child(document, 'body')
  if (!body) throw new Error('This Word document has no body.')
  const [rels, styles, numbering] = await Promise.all([
    pkg.relationships('word/document.xml'),
    pkg.xml('word/styles.xml'),
    pkg.xml('word/numbering.xml'),
  ])
  const ctx: Context = {
    rels,
    styles: readStyles(styles),
    numbering: readNumbering(numbering),
    pictures: new PictureStore(pkg, saveAsset, warnings),
  }
  const out = new BlockWriter()
  writeBody(body, ctx, out)
  return ctx.pictures.withPaths(out.toMarkdown())
}
