// The diagram as a picture: a standalone SVG (computed styles written inline, interface parts
// removed) and a PNG drawn from it at twice its size.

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
 * interface and hit areas gone, the view box on the content, at most 640 wide. Labels are
 * already SVG text lines wrapped to their width, so the picture needs no HTML.
 */
export function standaloneSvg(live: SVGSVGElement, viewBox: Box): StandaloneSvg {
  const copy = live.cloneNode(true) as SVGSVGElement
  inlineStyles(live, copy)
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
  if (live instanceof SVGElement) {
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
