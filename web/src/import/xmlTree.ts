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

const enum Char {
  Tab = 9,
  LineFeed = 10,
  CarriageReturn = 13,
  Space = 32,
  DoubleQuote = 34,
  SingleQuote = 39,
  Hyphen = 45,
  Dot = 46,
  Slash = 47,
  Colon = 58,
  Less = 60,
  Equals = 61,
  Greater = 62,
  Underscore = 95,
}

const UNICODE_SPACE = /\s/

/** What \s matches in a regular expression (tabs, line ends and Unicode spaces). */
function isSpace(c: number): boolean {
  if (c < 128) return c === Char.Space || (c >= Char.Tab && c <= Char.CarriageReturn)
  return UNICODE_SPACE.test(String.fromCharCode(c))
}

function isLetter(c: number): boolean {
  return (c >= 65 && c <= 90) || (c >= 97 && c <= 122)
}

function isNameStart(c: number): boolean {
  return isLetter(c) || c === Char.Underscore
}

function isNameChar(c: number): boolean {
  return isNameStart(c) || (c >= 48 && c <= 57) || c === Char.Dot || c === Char.Colon || c === Char.Hyphen
}

/** Ends an attribute's name. NaN (past the end) ends it too. */
function endsAttributeName(c: number): boolean {
  return Number.isNaN(c) || c === Char.Equals || c === Char.Slash || c === Char.Greater || isSpace(c)
}

/**
 * A tag read by `readTag`. One object is reused for every tag, and attributes are kept as
 * offsets until the tag is known to be whole: a Word document has hundreds of thousands.
 */
const tag = {
  end: 0,
  closing: false,
  selfClosing: false,
  nameStart: 0,
  nameEnd: 0,
  /** Per attribute: name start, name end, value start, value end. */
  offsets: [] as number[],
  /** How many of `offsets` belong to this tag. */
  offsetCount: 0,
}

/**
 * Reads the tag at `at` (a "<") into `tag`: a name of letters, digits, "_", ".", ":" and "-"
 * that starts with a letter or "_", attributes with quoted values, an optional "/" and ">".
 * False when the text there is no such tag.
 */
function readTag(xml: string, at: number): boolean {
  let i = at + 1
  tag.closing = xml.charCodeAt(i) === Char.Slash
  if (tag.closing) i++
  if (!isNameStart(xml.charCodeAt(i))) return false
  tag.nameStart = i
  while (isNameChar(xml.charCodeAt(++i)));
  tag.nameEnd = i
  tag.offsetCount = 0
  for (;;) {
    let j = i
    if (!isSpace(xml.charCodeAt(j))) break
    while (isSpace(xml.charCodeAt(++j)));
    const nameStart = j
    while (!endsAttributeName(xml.charCodeAt(j))) j++
    const nameEnd = j
    if (nameEnd === nameStart) break
    while (isSpace(xml.charCodeAt(j))) j++
    if (xml.charCodeAt(j) !== Char.Equals) break
    while (isSpace(xml.charCodeAt(++j)));
    const quote = xml.charCodeAt(j)
    if (quote !== Char.DoubleQuote && quote !== Char.SingleQuote) break
    const close = xml.indexOf(quote === Char.DoubleQuote ? '"' : "'", j + 1)
    if (close < 0) break
    const offsets = tag.offsets
    offsets[tag.offsetCount++] = nameStart
    offsets[tag.offsetCount++] = nameEnd
    offsets[tag.offsetCount++] = j + 1
    offsets[tag.offsetCount++] = close
    i = close + 1
  }
  while (isSpace(xml.charCodeAt(i))) i++
  tag.selfClosing = xml.charCodeAt(i) === Char.Slash
  if (tag.selfClosing) i++
  if (xml.charCodeAt(i) !== Char.Greater) return false
  tag.end = i + 1
  return true
}

/** The end of the document type declaration at `at`, or -1; bracketed parts may hold ">". */
function doctypeEnd(xml: string, at: number): number {
  for (let i = at + '<!DOCTYPE'.length; i < xml.length; i++) {
    const c = xml[i]
    if (c === '>') return i + 1
    if (c === '[') {
      const close = xml.indexOf(']', i + 1)
      if (close < 0) return -1
      i = close
    }
  }
  return -1
}

/** The first colon of the name between `start` and `end`, or -1. */
function colonIn(xml: string, start: number, end: number): number {
  for (let i = start; i < end; i++) if (xml.charCodeAt(i) === Char.Colon) return i
  return -1
}

/** The prefix of the name between `start` and `end` ("" when it has none). */
function prefixOf(xml: string, start: number, end: number): string {
  const colon = colonIn(xml, start, end)
  return colon < 0 ? '' : xml.slice(start, colon)
}

/** The name between `start` and `end` without its prefix. */
function localNameOf(xml: string, start: number, end: number): string {
  const colon = colonIn(xml, start, end)
  return colon < 0 ? xml.slice(start, end) : xml.slice(colon + 1, end)
}

/** The element of the tag just read, with its attributes and namespaces. */
function startElement(xml: string, parent: XmlElement): XmlElement {
  const prefix = prefixOf(xml, tag.nameStart, tag.nameEnd)
  const localName = localNameOf(xml, tag.nameStart, tag.nameEnd)
  let attributes = NO_ATTRIBUTES
  let namespaces = parent.namespaces
  const offsets = tag.offsets
  if (tag.offsetCount > 0) attributes = []
  for (let k = 0; k < tag.offsetCount; k += 4) {
    const attributePrefix = prefixOf(xml, offsets[k], offsets[k + 1])
    const attributeName = localNameOf(xml, offsets[k], offsets[k + 1])
    const value = decodeEntities(xml.slice(offsets[k + 2], offsets[k + 3]))
    if (attributePrefix === 'xmlns' || (attributePrefix === '' && attributeName === 'xmlns')) {
      if (namespaces === parent.namespaces) namespaces = new Map(namespaces)
      namespaces.set(attributePrefix === '' ? '' : attributeName, value)
    } else attributes.push({ prefix: attributePrefix, localName: attributeName, value })
  }
  return new XmlElement(prefix, localName, attributes, parent, namespaces)
}

/** The root element of an XML text; a malformed text fails with a plain sentence. */
export function parseXmlTree(xml: string): XmlElement {
  const top = new XmlElement('', '#document', [], null, new Map())
  let current = top
  let at = 0
  while (at < xml.length) {
    if (xml.charCodeAt(at) !== Char.Less) {
      let end = xml.indexOf('<', at)
      if (end < 0) end = xml.length
      if (current !== top) current.text += decodeEntities(xml.slice(at, end))
      at = end
    } else if (readTag(xml, at)) {
      at = tag.end
      if (tag.closing) {
        if (
          current === top ||
          current.localName !== localNameOf(xml, tag.nameStart, tag.nameEnd) ||
          current.prefix !== prefixOf(xml, tag.nameStart, tag.nameEnd)
        ) {
          throw new Error(DAMAGED)
        }
        current = current.parent!
        continue
      }
      const element = startElement(xml, current)
      if (current.children === NO_CHILDREN) current.children = []
      current.children.push(element)
      if (!tag.selfClosing) current = element
    } else if (xml.startsWith('<!--', at)) {
      const end = xml.indexOf('-->', at + 4)
      if (end < 0) throw new Error(DAMAGED)
      at = end + 3
    } else if (xml.startsWith('<?', at)) {
      const end = xml.indexOf('?>', at + 2)
      if (end < 0) throw new Error(DAMAGED)
      at = end + 2
    } else if (xml.startsWith('<![CDATA[', at)) {
      const end = xml.indexOf(']]>', at + 9)
      if (end < 0) throw new Error(DAMAGED)
      current.text += xml.slice(at + 9, end)
      at = end + 3
    } else if (xml.startsWith('<!DOCTYPE', at)) {
      const end = doctypeEnd(xml, at)
      if (end < 0) throw new Error(DAMAGED)
      at = end
    } else throw new Error(DAMAGED)
  }
  if (current !== top || top.children.length !== 1) throw new Error(DAMAGED)
  return top.children[0]
}
