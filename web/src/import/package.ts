// Office packages (ZIP files of XML parts): opening them, reading parts and resolving the
// relationships between parts.

import * as CFB from 'cfb'
import type JSZip from 'jszip'
import { attr, children, parseXml, type XmlElement } from './xml'
import { entryBytes, nativeInflateAvailable, readDirectory, type ZipEntry } from './zip'

/** The parts of a package, from whichever ZIP reader opened it. */
interface Parts {
  has(path: string): boolean
  bytes(path: string): Promise<Uint8Array | null>
  text(path: string): Promise<string | null>
}

/** Parts read by the browser's own inflater. */
class NativeParts implements Parts {
  constructor(
    private readonly zip: Uint8Array,
    private readonly entries: Map<string, ZipEntry>,
  ) {}

  has(path: string): boolean {
    return this.entries.has(path)
  }

  async bytes(path: string): Promise<Uint8Array | null> {
    const entry = this.entries.get(path)
    return entry ? entryBytes(this.zip, entry) : null
  }

  async text(path: string): Promise<string | null> {
    const bytes = await this.bytes(path)
    return bytes && new TextDecoder().decode(bytes)
  }
}

/** Parts read by JSZip: where the browser can't inflate, or the package needs more than plain ZIP. */
class JSZipParts implements Parts {
  constructor(private readonly zip: JSZip) {}

  has(path: string): boolean {
    return this.zip.file(path) !== null
  }

  async bytes(path: string): Promise<Uint8Array | null> {
    const file = this.zip.file(path)
    return file ? file.async('uint8array') : null
  }

  async text(path: string): Promise<string | null> {
    const file = this.zip.file(path)
    return file ? file.async('string') : null
  }
}

export class OfficePackage {
  private constructor(private readonly parts: Parts) {}

  /**
   * Opens a package; `what` names the kind of document for the message when the bytes are
   * not a package at all. `native` chooses the browser's inflater where it has one.
   */
  static async open(bytes: Uint8Array, what: string, native = nativeInflateAvailable()): Promise<OfficePackage> {
    if (isCompoundFile(bytes)) {
      // Office saves password-protected packages inside an encrypted compound file.
      throw new Error(isEncryptedPackage(bytes) ? 'This file is password-protected.' : `This file isn't ${what}.`)
    }
    const entries = native ? readDirectory(bytes) : null
    if (entries) return new OfficePackage(new NativeParts(bytes, entries))
    const { default: JSZip } = await import('jszip')
    try {
      return new OfficePackage(new JSZipParts(await JSZip.loadAsync(bytes)))
    } catch {
      throw new Error(`This file isn't ${what} (it can't be opened as a package).`)
    }
  }

  has(path: string): boolean {
    return this.parts.has(path)
  }

  text(path: string): Promise<string | null> {
    return this.parts.text(path)
  }

  bytes(path: string): Promise<Uint8Array | null> {
    return this.parts.bytes(path)
  }

  async xml(path: string): Promise<XmlElement | null> {
    const text = await this.text(path)
    return text === null ? null : parseXml(text)
  }

  /** The relationships of a part: id to target path (internal, resolved) or URL (external). */
  async relationships(part: string): Promise<Map<string, Relationship>> {
    const slash = part.lastIndexOf('/')
    const folder = part.slice(0, slash + 1)
    const doc = await this.xml(`${folder}_rels/${part.slice(slash + 1)}.rels`)
    const out = new Map<string, Relationship>()
    if (!doc) return out
    for (const rel of children(doc, 'Relationship')) {
      const id = attr(rel, 'Id')
      const target = attr(rel, 'Target')
      if (!id || target === null) continue
      const external = attr(rel, 'TargetMode') === 'External'
      out.set(id, { external, target: external ? target : resolvePart(folder, target), type: attr(rel, 'Type') ?? '' })
    }
    return out
  }
}

export interface Relationship {
  external: boolean
  target: string
  type: string
}

/** A relationship target resolved against the folder of the part that names it. */
export function resolvePart(folder: string, target: string): string {
  const clean = decodeURIComponentSafe(target.split('#')[0])
  const parts = (clean.startsWith('/') ? clean.slice(1) : folder + clean).split('/')
  const out: string[] = []
  for (const part of parts) {
    if (part === '..') out.pop()
    else if (part !== '.' && part !== '') out.push(part)
  }
  return out.join('/')
}

function decodeURIComponentSafe(text: string): string {
  try {
    return decodeURIComponent(text)
  } catch {
    return text
  }
}

export function isCompoundFile(bytes: Uint8Array): boolean {
  return bytes[0] === 0xd0 && bytes[1] === 0xcf && bytes[2] === 0x11 && bytes[3] === 0xe0
}

function isEncryptedPackage(bytes: Uint8Array): boolean {
  try {
    return CFB.find(CFB.read(bytes, { type: 'array' }), 'EncryptedPackage') !== null
  } catch {
    return false
  }
}
