// The diagram as a picture: a standalone SVG (computed styles written inline, interface parts
// removed, labels turned into SVG text lines) and a PNG drawn from it at twice its size.

import { createElement } from 'react'
import { flushSync } from 'react-dom'
import { createRoot } from 'react-dom/client'
import { inflate, pointsBounds, shapesBounds, unionBoxes, type Box } from '../geometry'
import { parseDiagram, type Diagram } from '../model'
import { routeConnector } from '../routing'
import { DiagramContent } from './Drawing'

export const EXPORT_MARGIN = 16
export const EXPORT_MAX_WIDTH = 640
const SVG_NS = 'http://www.w3.org/2000/svg'

/** The styles written inline, so the picture looks the same without the page's style sheets. */
const COPIED_STYLES = [
  'fill',
  'fill-opacity',
  'stroke',
  'stroke-width',
  'stroke-dasharray',
  'stroke-linecap',
  'stroke-linejoin',
  'stroke-opacity',
  'opacity',
  'font-size',
  'font-weight',
  'font-family',
  'font-style',
  'text-decoration',
  'color',
  'paint-order',
  'filter',
] as const

/** The part of the drawing a picture shows: the shapes, and any connector reaching beyond them. */
export function contentBounds(diagram: Diagram): Box | null {
  const shapes = shapesBounds(diagram.nodes)
  if (!shapes) return null
  const byId = new Map(diagram.nodes.map((s) => [s.id, s]))
  const lines = diagram.edges.flatMap((e) => {
    const from = byId.get(e.from)
    const to = byId.get(e.to)
    return from && to ? [pointsBounds(routeConnector(e, from, to).points)] : []
  })
  return unionBoxes([shapes, ...lines])
}

export interface StandaloneSvg {
  text: string
  width: number
  height: number
}

/** Draws the diagram off screen in light colours and returns it as a standalone SVG; null when it has no shapes. */
export function diagramSvg(diagram: Diagram): StandaloneSvg | null {
  const bounds = contentBounds(diagram)
  if (!bounds) return null
  const host = document.createElement('div')
  host.className = 'dg-root dg-light'
  host.setAttribute('aria-hidden', 'true')
  host.style.cssText = 'position:fixed;left:-10000px;top:0;width:10px;height:10px;overflow:hidden;pointer-events:none'
  document.body.append(host)
  const root = createRoot(host)
  try {
    flushSync(() => root.render(createElement('svg', { xmlns: SVG_NS }, createElement(DiagramContent, { diagram }))))
    const svg = host.querySelector('svg')
    if (!svg) return null
    return standaloneSvg(svg, inflate(bounds, EXPORT_MARGIN))
  } finally {
    root.unmount()
    host.remove()
  }
}

/** The SVG text of a diagram block's stored data, for the Word export; null when it has no shapes. */
export function diagramDataSvg(data: string): string | null {
  return diagramSvg(parseDiagram(data))?.text ?? null
}

/**
 * A copy of a live SVG that stands on its own: each element's computed styles inline, the
 * interface and hit areas gone, HTML labels turned into wrapped SVG text, the view box on the
 * content, at most 640 wide.
 */
export function standaloneSvg(live: SVGSVGElement, viewBox: Box): StandaloneSvg {
  const copy = live.cloneNode(true) as SVGSVGElement
  inlineStyles(live, copy)
  // The copy has the live drawing's structure, so their labels pair up by position.
  const liveLabels = Array.from(live.querySelectorAll('foreignObject'))
  Array.from(copy.querySelectorAll('foreignObject')).forEach((label, i) => replaceLabel(label, liveLabels[i]))
  for (const element of Array.from(copy.querySelectorAll('[data-ui], .dg-hit'))) element.remove()
  const width = Math.min(EXPORT_MAX_WIDTH, viewBox.w)
  const height = (width * viewBox.h) / viewBox.w
  copy.setAttribute('xmlns', SVG_NS)
  copy.setAttribute('viewBox', `${round(viewBox.x)} ${round(viewBox.y)} ${round(viewBox.w)} ${round(viewBox.h)}`)
  copy.setAttribute('width', String(round(width)))
  copy.setAttribute('height', String(round(height)))
  copy.removeAttribute('class')
  for (const element of Array.from(copy.querySelectorAll('[class]'))) element.removeAttribute('class')
  for (const element of Array.from(copy.querySelectorAll('[data-shape-id], [data-edge-id]'))) {
    element.removeAttribute('data-shape-id')
    element.removeAttribute('data-edge-id')
  }
  return { text: new XMLSerializer().serializeToString(copy), width, height }
}

/** Properties that children do not inherit, with the value that needs no writing. */
const NOT_INHERITED: Partial<Record<(typeof COPIED_STYLES)[number], string>> = { opacity: '1', filter: 'none' }

/**
 * Writes each element's computed styles into its copy. An inherited value equal to the
 * parent's is left out, as is a value that is not inherited and has its initial value.
 */
function inlineStyles(live: Element, copy: Element, parent: Map<string, string> = new Map()): void {
  let own = parent
  if (live instanceof SVGElement && !(live instanceof SVGForeignObjectElement)) {
    const computed = getComputedStyle(live)
    own = new Map(parent)
    const declarations: string[] = []
    for (const name of COPIED_STYLES) {
      const value = computed.getPropertyValue(name)
      const initial = NOT_INHERITED[name]
      const needed = initial !== undefined ? value !== initial : parent.get(name) !== value
      if (value !== '' && needed) declarations.push(`${name}:${value}`)
      if (initial === undefined) own.set(name, value)
    }
    if (declarations.length) copy.setAttribute('style', declarations.join(';'))
    else copy.removeAttribute('style')
  }
  const liveChildren = live.children
  const copyChildren = copy.children
  for (let i = 0; i < liveChildren.length && i < copyChildren.length; i++) inlineStyles(liveChildren[i], copyChildren[i], own)
}

/** An HTML label becomes SVG text: its lines wrapped to the label's width, placed as the label was. */
function replaceLabel(label: SVGForeignObjectElement, original: SVGForeignObjectElement | undefined): void {
  const div = original?.querySelector<HTMLElement>('.dg-label')
  const x = Number(label.getAttribute('x'))
  const y = Number(label.getAttribute('y'))
  const width = Number(label.getAttribute('width'))
  const height = Number(label.getAttribute('height'))
  if (!div) {
    label.remove()
    return
  }
  const computed = getComputedStyle(div)
  const fontSize = parseFloat(computed.fontSize) || 13
  const font = `${computed.fontStyle} ${computed.fontWeight} ${fontSize}px ${computed.fontFamily}`
  const lines = wrapText(div.textContent ?? '', width, font)
  const lineHeight = fontSize * 1.25
  const align = div.dataset.align ?? 'center'
  const valign = div.dataset.valign ?? 'middle'
  const total = lines.length * lineHeight
  const top = valign === 'top' ? y : valign === 'bottom' ? y + height - total : y + (height - total) / 2
  const anchorX = align === 'left' ? x : align === 'right' ? x + width : x + width / 2
  const text = label.ownerDocument.createElementNS(SVG_NS, 'text')
  text.setAttribute('text-anchor', align === 'left' ? 'start' : align === 'right' ? 'end' : 'middle')
  text.setAttribute(
    'style',
    `fill:${computed.color};font-size:${fontSize}px;font-family:${computed.fontFamily};font-weight:${computed.fontWeight};font-style:${computed.fontStyle};text-decoration:${computed.textDecorationLine}`,
  )
  lines.forEach((line, i) => {
    const span = label.ownerDocument.createElementNS(SVG_NS, 'tspan')
    span.setAttribute('x', String(round(anchorX)))
    span.setAttribute('y', String(round(top + lineHeight * i + lineHeight / 2)))
    span.setAttribute('dominant-baseline', 'central')
    span.textContent = line
    text.append(span)
  })
  label.replaceWith(text)
}

let measure: CanvasRenderingContext2D | null = null

/** Breaks text into lines no wider than `width` (at spaces; a word longer than the line is cut). */
export function wrapText(text: string, width: number, font: string, measureWidth?: (s: string) => number): string[] {
  const widthOf =
    measureWidth ??
    ((s: string) => {
      measure ??= document.createElement('canvas').getContext('2d')
      if (!measure) return s.length * 7
      measure.font = font
      return measure.measureText(s).width
    })
  const lines: string[] = []
  for (const paragraph of text.split('\n')) {
    let line = ''
    for (const word of paragraph.split(/(\s+)/)) {
      const candidate = line + word
      if (widthOf(candidate.trimEnd()) <= width || line.trim() === '') {
        line = candidate
        while (widthOf(line.trimEnd()) > width && line.trim().length > 1) {
          // A single word wider than the line: cut it where it stops fitting.
          let cut = line.length - 1
          while (cut > 1 && widthOf(line.slice(0, cut)) > width) cut--
          lines.push(line.slice(0, cut))
          line = line.slice(cut)
        }
      } else {
        lines.push(line.trimEnd())
        line = word.trimStart()
      }
    }
    lines.push(line.trimEnd())
  }
  return lines
}

/** The PNG of a standalone SVG, drawn at twice its view-box size on white. */
export async function svgToPng(svg: StandaloneSvg, viewBox?: { w: number; h: number }): Promise<Blob> {
  const box = viewBox ?? viewBoxSize(svg.text) ?? { w: svg.width, h: svg.height }
  const image = new Image()
  image.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg.text)}`
  await image.decode()
  const canvas = document.createElement('canvas')
  canvas.width = Math.max(1, Math.round(box.w * 2))
  canvas.height = Math.max(1, Math.round(box.h * 2))
  const context = canvas.getContext('2d')
  if (!context) throw new Error('No drawing context')
  context.fillStyle = '#ffffff'
  context.fillRect(0, 0, canvas.width, canvas.height)
  context.drawImage(image, 0, 0, canvas.width, canvas.height)
  return new Promise((resolve, reject) => canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('No PNG'))), 'image/png'))
}

function viewBoxSize(text: string): { w: number; h: number } | null {
  const match = /viewBox="[-\d.]+ [-\d.]+ ([\d.]+) ([\d.]+)"/.exec(text)
  return match ? { w: Number(match[1]), h: Number(match[2]) } : null
}

function round(n: number): number {
  return Math.round(n * 100) / 100
}
