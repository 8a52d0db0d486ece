// Reading the XML parts of office packages. Elements and attributes are matched by their
// local names, so any namespace prefix a producer chose works.

import { decodeEntities, parseXmlTree, type XmlElement } from './xmlTree'

export { decodeEntities, XmlElement } from './xmlTree'

/** The root element of an XML part. */
export function parseXml(text: string): XmlElement {
  return parseXmlTree(text)
}

export function childElements(el: XmlElement): XmlElement[] {
  return el.children
}

export function children(el: XmlElement, name: string): XmlElement[] {
  return el.children.filter((c) => c.localName === name)
}

export function child(el: XmlElement | null | undefined, name: string): XmlElement | null {
  return el?.children.find((c) => c.localName === name) ?? null
}

/** The element reached by following child names, or null. */
export function path(el: XmlElement | null | undefined, ...names: string[]): XmlElement | null {
  let at: XmlElement | null = el ?? null
  for (const name of names) at = child(at, name)
  return at
}

/** Every descendant with this local name, in document order. */
export function descendants(el: XmlElement, name: string): XmlElement[] {
  const out: XmlElement[] = []
  const walk = (parent: XmlElement) => {
    for (const c of parent.children) {
      if (c.localName === name) out.push(c)
      walk(c)
    }
  }
  walk(el)
  return out
}

/** An attribute by local name (w:val, r:id, val…), or null. */
export function attr(el: XmlElement | null | undefined, name: string): string | null {
  return el?.attributes.find((a) => a.localName === name)?.value ?? null
}

const RELATIONSHIPS_NS = /officeDocument\/\d+\/relationships$|\/relationships$/

/**
 * A relationship attribute (r:id, r:embed…). Looked up by namespace, since an element may
 * carry a plain attribute of the same local name (a slide id's id beside its r:id).
 */
export function relAttr(el: XmlElement | null | undefined, name: string): string | null {
  if (!el) return null
  for (const a of el.attributes) {
    const ns = a.prefix ? el.namespaceOf(a.prefix) : undefined
    if (a.localName === name && ns && RELATIONSHIPS_NS.test(ns)) return a.value
  }
  return null
}

/** An on/off property: on when present, unless its val says otherwise. */
export function flag(el: XmlElement | null): boolean {
  if (!el) return false
  const val = attr(el, 'val')?.toLowerCase()
  return val !== '0' && val !== 'false' && val !== 'off' && val !== 'none'
}

export function intAttr(el: XmlElement | null | undefined, name: string): number | null {
  const value = attr(el, name)
  if (value === null || !/^-?\d+$/.test(value.trim())) return null
  return Number.parseInt(value, 10)
}

const ATTRIBUTE = /([\w:.-]+)\s*=\s*(?:"([^"]*)"|'([^']*)')/g

/** The attributes of a start tag's text, by local name. */
export function scanAttrs(tag: string): Map<string, string> {
  const out = new Map<string, string>()
  for (const m of tag.matchAll(ATTRIBUTE)) {
    const name = m[1].slice(m[1].indexOf(':') + 1)
    out.set(name, decodeEntities(m[2] ?? m[3] ?? ''))
  }
  return out
}
