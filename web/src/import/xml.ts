// Reading the XML parts of office packages. Elements and attributes are matched by their
// local names, so any namespace prefix a producer chose works.

export function parseXml(text: string): Document {
  const doc = new DOMParser().parseFromString(text, 'application/xml')
  // Browsers report a malformed part as a document holding a parsererror element.
  if (!doc.documentElement || doc.getElementsByTagName('parsererror').length > 0) {
    throw new Error("This file is damaged (one of its parts can't be read).")
  }
  return doc
}

export function childElements(el: Element): Element[] {
  const out: Element[] = []
  for (let c = el.firstElementChild; c; c = c.nextElementSibling) out.push(c)
  return out
}

export function children(el: Element, name: string): Element[] {
  const out: Element[] = []
  for (let c = el.firstElementChild; c; c = c.nextElementSibling) if (c.localName === name) out.push(c)
  return out
}

export function child(el: Element | null | undefined, name: string): Element | null {
  if (!el) return null
  for (let c = el.firstElementChild; c; c = c.nextElementSibling) if (c.localName === name) return c
  return null
}

/** The element reached by following child names, or null. */
export function path(el: Element | null | undefined, ...names: string[]): Element | null {
  let at: Element | null = el ?? null
  for (const name of names) at = child(at, name)
  return at
}

/** Every descendant with this local name, in document order. */
export function descendants(el: Element, name: string): Element[] {
  return Array.from(el.getElementsByTagNameNS('*', name))
}

/** An attribute by local name (w:val, r:id, val…), or null. */
export function attr(el: Element | null | undefined, name: string): string | null {
  if (!el) return null
  const attrs = el.attributes
  for (let i = 0; i < attrs.length; i++) if (attrs[i].localName === name) return attrs[i].value
  return null
}

const RELATIONSHIPS_NS = /officeDocument\/\d+\/relationships$|\/relationships$/

/**
 * A relationship attribute (r:id, r:embed…). Looked up by namespace, since an element may
 * carry a plain attribute of the same local name (a slide id's id beside its r:id).
 */
export function relAttr(el: Element | null | undefined, name: string): string | null {
  if (!el) return null
  const attrs = el.attributes
  for (let i = 0; i < attrs.length; i++) {
    const a = attrs[i]
    if (a.localName === name && a.namespaceURI && RELATIONSHIPS_NS.test(a.namespaceURI)) return a.value
  }
  return null
}

/** An on/off property: on when present, unless its val says otherwise. */
export function flag(el: Element | null): boolean {
  if (!el) return false
  const val = attr(el, 'val')?.toLowerCase()
  return val !== '0' && val !== 'false' && val !== 'off' && val !== 'none'
}

export function intAttr(el: Element | null | undefined, name: string): number | null {
  const value = attr(el, name)
  if (value === null || !/^-?\d+$/.test(value.trim())) return null
  return Number.parseInt(value, 10)
}

const ENTITIES: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" }

/** Character and predefined entity references of XML text read without a parser. */
export function decodeEntities(text: string): string {
  if (!text.includes('&')) return text
  return text.replace(/&(#x[0-9a-fA-F]+|#\d+|[a-z]+);/g, (whole, code: string) => {
    if (code[0] !== '#') return ENTITIES[code] ?? whole
    const n = code[1] === 'x' ? Number.parseInt(code.slice(2), 16) : Number.parseInt(code.slice(1), 10)
    return n > 0 && n <= 0x10ffff && !(n >= 0xd800 && n <= 0xdfff) ? String.fromCodePoint(n) : '\ufffd'
  })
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
