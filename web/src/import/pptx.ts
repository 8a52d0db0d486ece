// PowerPoint presentations (.pptx): each slide becomes a heading followed by its text, lists,
// tables and pictures, in reading order (top to bottom, then left to right).

import { BlockWriter, escapeLineStart, escapeText, formatRuns, tableMarkdown, type Run, type Warnings } from './markdown'
import { OfficePackage, type Relationship } from './package'
import { PictureStore, type SaveAsset } from './pictures'
import { attr, child, childElements, children, descendants, path, relAttr, type XmlElement } from './xml'

interface Shape {
  el: XmlElement
  x: number
  y: number
  /** How much the groups around the shape scale it. */
  scale: number
}

interface Transform {
  dx: number
  dy: number
  sx: number
  sy: number
}

const IDENTITY: Transform = { dx: 0, dy: 0, sx: 1, sy: 1 }

interface Placeholder {
  type: string
  idx: string | null
}

interface Slide {
  rels: Map<string, Relationship>
  /** Offsets of the layout's and master's placeholders, for shapes that inherit their place. */
  inherited: { ph: Placeholder; x: number; y: number }[]
}

const NOT_LIST_PLACEHOLDERS = new Set(['title', 'subTitle', 'ctrTitle', 'dt', 'ftr', 'sldNum'])

function placeholderOf(shape: XmlElement): Placeholder | null {
  const nv = childElements(shape).find((el) => el.localName.startsWith('nv'))
  const ph = path(nv, 'nvPr', 'ph')
  if (!ph) return null
  return { type: attr(ph, 'type') ?? 'obj', idx: attr(ph, 'idx') }
}

const isTitle = (type: string) => type === 'title' || type === 'ctrTitle'

function offsetOf(shape: XmlElement): { x: number; y: number } | null {
  const xfrm = child(child(shape, 'spPr'), 'xfrm') ?? child(shape, 'xfrm') ?? child(child(shape, 'grpSpPr'), 'xfrm')
  const off = child(xfrm, 'off')
  if (!off) return null
  return { x: Number(attr(off, 'x') ?? 0) || 0, y: Number(attr(off, 'y') ?? 0) || 0 }
}

function inheritedOffset(ph: Placeholder, slide: Slide): { x: number; y: number } | null {
  const byIdx = ph.idx !== null ? slide.inherited.find((p) => p.ph.idx === ph.idx) : undefined
  const byType = slide.inherited.find((p) => p.ph.type === ph.type || (isTitle(p.ph.type) && isTitle(ph.type)))
  return byIdx ?? byType ?? null
}

function groupTransform(group: XmlElement, outer: Transform): Transform {
  const xfrm = child(child(group, 'grpSpPr'), 'xfrm')
  const num = (el: XmlElement | null, name: string) => Number(attr(el, name) ?? 0) || 0
  const off = child(xfrm, 'off')
  const ext = child(xfrm, 'ext')
  const chOff = child(xfrm, 'chOff')
  const chExt = child(xfrm, 'chExt')
  const sx = num(chExt, 'cx') > 0 ? num(ext, 'cx') / num(chExt, 'cx') : 1
  const sy = num(chExt, 'cy') > 0 ? num(ext, 'cy') / num(chExt, 'cy') : 1
  const inner: Transform = { sx, sy, dx: num(off, 'x') - num(chOff, 'x') * sx, dy: num(off, 'y') - num(chOff, 'y') * sy }
  return { sx: outer.sx * inner.sx, sy: outer.sy * inner.sy, dx: outer.dx + outer.sx * inner.dx, dy: outer.dy + outer.sy * inner.dy }
}

/** The shapes, pictures and graphic frames of a shape tree, groups looked through. */
function collectShapes(tree: XmlElement, transform: Transform, slide: Slide, out: Shape[]): void {
  for (const el of childElements(tree)) {
    const name = el.localName
    if (name === 'grpSp') collectShapes(el, groupTransform(el, transform), slide, out)
    else if (name === 'AlternateContent') {
      const chosen = child(el, 'Choice') ?? child(el, 'Fallback')
      if (chosen) collectShapes(chosen, transform, slide, out)
    } else if (name === 'sp' || name === 'pic' || name === 'graphicFrame') {
      const own = offsetOf(el)
      const ph = placeholderOf(el)
      const at = own ?? (ph ? inheritedOffset(ph, slide) : null) ?? { x: 0, y: 0 }
      out.push({ el, x: transform.dx + at.x * transform.sx, y: transform.dy + at.y * transform.sy, scale: transform.sx })
    }
  }
}

function paragraphRuns(p: XmlElement, rels: Map<string, Relationship>): Run[] {
  const runs: Run[] = []
  for (const el of childElements(p)) {
    if (el.localName === 'br') {
      runs.push({ text: ' ' })
      continue
    }
    if (el.localName !== 'r' && el.localName !== 'fld') continue
    const rPr = child(el, 'rPr')
    const u = attr(rPr, 'u')
    const strike = attr(rPr, 'strike')
    const colour = attr(path(rPr, 'solidFill', 'srgbClr'), 'val')
    const link = rels.get(relAttr(child(rPr, 'hlinkClick'), 'id') ?? '')
    runs.push({
      text: (child(el, 't')?.textContent ?? '').replace(/[\r\n\v]+/g, ' '),
      bold: attr(rPr, 'b') === '1',
      italic: attr(rPr, 'i') === '1',
      underline: u !== null && u !== 'none',
      strike: strike !== null && strike !== 'noStrike',
      color: colour && /^[0-9a-fA-F]{6}$/.test(colour) && colour !== '000000' ? `#${colour.toLowerCase()}` : undefined,
      link: link?.external ? link.target : undefined,
    })
  }
  return runs
}

const plain = (runs: Run[]) => runs.map((r) => r.text).join('').replace(/\s+/g, ' ').trim()

function isListParagraph(p: XmlElement, ph: Placeholder | null): boolean {
  const pPr = child(p, 'pPr')
  if (child(pPr, 'buNone')) return false
  if (child(pPr, 'buChar') || child(pPr, 'buAutoNum')) return true
  return ph !== null && !NOT_LIST_PLACEHOLDERS.has(ph.type)
}

interface SlideText {
  title: string | null
  out: BlockWriter
}

function writeTextShape(shape: XmlElement, slide: Slide, text: SlideText): void {
  const body = child(shape, 'txBody')
  if (!body) return
  const ph = placeholderOf(shape)
  const paragraphs = children(body, 'p')
  if (ph && isTitle(ph.type) && text.title === null) {
    text.title = paragraphs.map((p) => plain(paragraphRuns(p, slide.rels))).filter(Boolean).join(' ')
    return
  }
  for (const p of paragraphs) {
    const runs = paragraphRuns(p, slide.rels)
    if (plain(runs) === '') continue
    if (ph?.type === 'subTitle') text.out.block(`### ${escapeText(plain(runs))}`)
    else if (isListParagraph(p, ph)) {
      const pPr = child(p, 'pPr')
      const level = Math.max(0, Math.min(8, Number(attr(pPr, 'lvl') ?? 0) || 0))
      text.out.item(level, child(pPr, 'buAutoNum') ? '1.' : '-', formatRuns(runs).trim())
    } else text.out.line(escapeLineStart(formatRuns(runs).trim()))
  }
}

function tableBlock(tbl: XmlElement, rels: Map<string, Relationship>): string {
  const rows = children(tbl, 'tr').map((tr) =>
    children(tr, 'tc').map((tc) =>
      children(child(tc, 'txBody') ?? tc, 'p')
        .map((p) => formatRuns(paragraphRuns(p, rels)).trim())
        .filter((line) => line !== '')
        .join('<br>'),
    ),
  )
  return tableMarkdown(rows)
}

async function placeholderPositions(pkg: OfficePackage, part: string | undefined): Promise<Slide['inherited']> {
  if (!part) return []
  const doc = await pkg.xml(part)
  const tree = doc ? descendants(doc, 'spTree')[0] : undefined
  if (!tree) return []
  const out: Slide['inherited'] = []
  for (const shape of descendants(tree, 'sp')) {
    const ph = placeholderOf(shape)
    const at = offsetOf(shape)
    if (ph && at) out.push({ ph, ...at })
  }
  return out
}

const relOfType = (rels: Map<string, Relationship>, suffix: string) =>
  [...rels.values()].find((r) => !r.external && r.type.endsWith(suffix))?.target

export async function importPresentation(pkg: OfficePackage, saveAsset: SaveAsset, warnings: Warnings): Promise<string> {
  const presentation = await pkg.xml('ppt/presentation.xml')
  if (!presentation) {
    throw new Error("This file isn't a PowerPoint presentation (ppt/presentation.xml is missing).")
  }
  const presentationRels = await pkg.relationships('ppt/presentation.xml')
  const pictures = new PictureStore(pkg, saveAsset, warnings)
  const layouts = new Map<string, Promise<Slide['inherited']>>()
  const inheritedFrom = async (part: string | undefined) => {
    if (!part) return []
    let found = layouts.get(part)
    if (!found) {
      found = (async () => {
        const master = relOfType(await pkg.relationships(part), '/slideMaster')
        return [...(await placeholderPositions(pkg, part)), ...(await placeholderPositions(pkg, master))]
      })()
      layouts.set(part, found)
    }
    return found
  }

  const out = new BlockWriter()
  let read = 0
  const ids = descendants(presentation, 'sldId')
  for (const [index, sldId] of ids.entries()) {
    const rel = presentationRels.get(relAttr(sldId, 'id') ?? '')
    if (!rel || rel.external) continue
    const doc = await pkg.xml(rel.target)
    const tree = doc ? descendants(doc, 'spTree')[0] : undefined
    if (!tree) continue
    read++
    const rels = await pkg.relationships(rel.target)
    const slide: Slide = { rels, inherited: await inheritedFrom(relOfType(rels, '/slideLayout')) }
    const shapes: Shape[] = []
    collectShapes(tree, IDENTITY, slide, shapes)
    shapes.sort((a, b) => a.y - b.y || a.x - b.x)

    const text: SlideText = { title: null, out: new BlockWriter() }
    for (const { el, scale } of shapes) {
      if (el.localName === 'sp') writeTextShape(el, slide, text)
      else if (el.localName === 'pic') {
        const target = rels.get(relAttr(descendants(el, 'blip')[0], 'embed') ?? '')
        if (!target || target.external) continue
        const cx = Number(attr(path(el, 'spPr', 'xfrm', 'ext'), 'cx') ?? NaN)
        const markdown = pictures.picture(target.target, Number.isFinite(cx) ? cx * scale : undefined)
        if (markdown) text.out.block(markdown)
      } else {
        const tbl = descendants(el, 'tbl')[0]
        if (tbl) text.out.block(tableBlock(tbl, rels))
      }
    }
    out.block(`## ${text.title ? escapeText(text.title) : `Slide ${index + 1}`}`)
    const body = text.out.toMarkdown()
    if (body !== '') out.block(body)
  }
  if (read === 0) warnings.add('No slides could be read from this presentation.')
  return pictures.withPaths(out.toMarkdown())
}
