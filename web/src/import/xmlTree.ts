// A small XML reader for the parts of office packages. Browsers' XML parsers build full DOM
// trees, which for a Word document of some megabytes takes seconds; this one builds only
// elements, their attributes and their text, in a fraction of that. No entity is ever expanded
// beyond the five predefined ones and character references, and document types are skipped.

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

export interface XmlAttribute {
  prefix: string
  localName: string
  value: string
}

/** Most elements have no children: they all share this list until they get one. */
const NO_CHILDREN: XmlElement[] = []

export class XmlElement {
  /** Read-only to everyone but the parser. */
  children: XmlElement[] = NO_CHILDREN
  /** The element's own text pieces (not its children's). */
  text = ''
  constructor(
    readonly prefix: string,
    readonly localName: string,
    readonly attributes: XmlAttribute[],
    readonly parent: XmlElement | null,
    /** Namespace prefixes in scope (the empty prefix for the default namespace). */
    readonly namespaces: Map<string, string>,
  ) {}

  get textContent(): string {
    if (this.children.length === 0) return this.text
    let out = this.text
    for (const c of this.children) out += c.textContent
    return out
  }

  namespaceOf(prefix: string): string | undefined {
    return this.namespaces.get(prefix)
  }
}

const DAMAGED = "This file is damaged (one of its parts can't be read)."

/** Most elements have no attributes: they all share one empty list. */
const NO_ATTRIBUTES: XmlAttribute[] = []

const TOKEN = /<(\/?)([A-Za-z_][\w.:-]*)((?:\s+[^\s=/>]+\s*=\s*(?:"[^"]*"|'[^']*'))*)\s*(\/?)>|<!--[\s\S]*?-->|<\?[\s\S]*?\?>|<!\[CDATA\[([\s\S]*?)\]\]>|<!DOCTYPE(?:[^[>]|\[[^\]]*\])*>|([^<]+)|</g
const ATTRIBUTE = /([^\s=/>]+)\s*=\s*(?:"([^"]*)"|'([^']*)')/g

/** The root element of an XML text; a malformed text fails with a plain sentence. */
export function parseXmlTree(xml: string): XmlElement {
  const top = new XmlElement('', '#document', [], null, new Map())
  let current = top
  TOKEN.lastIndex = 0
  for (let m = TOKEN.exec(xml); m; m = TOKEN.exec(xml)) {
    if (m[2] !== undefined) {
      // Names are split by hand: a pair per element would be hundreds of thousands of arrays.
      const name = m[2]
      const colon = name.indexOf(':')
      const prefix = colon < 0 ? '' : name.slice(0, colon)
      const localName = colon < 0 ? name : name.slice(colon + 1)
      if (m[1] === '/') {
        if (current === top || current.localName !== localName || current.prefix !== prefix) throw new Error(DAMAGED)
        current = current.parent!
        continue
      }
      let attributes = NO_ATTRIBUTES
      let namespaces = current.namespaces
      if (m[3]) {
        attributes = []
        ATTRIBUTE.lastIndex = 0
        for (let a = ATTRIBUTE.exec(m[3]); a; a = ATTRIBUTE.exec(m[3])) {
          const aColon = a[1].indexOf(':')
          const aPrefix = aColon < 0 ? '' : a[1].slice(0, aColon)
          const aLocal = aColon < 0 ? a[1] : a[1].slice(aColon + 1)
          const value = decodeEntities(a[2] ?? a[3] ?? '')
          if (aPrefix === 'xmlns' || (aPrefix === '' && aLocal === 'xmlns')) {
            if (namespaces === current.namespaces) namespaces = new Map(namespaces)
            namespaces.set(aPrefix === '' ? '' : aLocal, value)
          } else attributes.push({ prefix: aPrefix, localName: aLocal, value })
        }
      }
      const element = new XmlElement(prefix, localName, attributes, current, namespaces)
      if (current.children === NO_CHILDREN) current.children = []
      current.children.push(element)
      if (m[4] !== '/') current = element
    } else if (m[5] !== undefined) current.text += m[5]
    else if (m[6] !== undefined) {
      if (current !== top) current.text += decodeEntities(m[6])
    } else if (m[0] === '<') throw new Error(DAMAGED)
  }
  if (current !== top || top.children.length !== 1) throw new Error(DAMAGED)
  return top.children[0]
}
