import { readFileSync, readdirSync } from 'node:fs'
import JSZip from 'jszip'
import { describe, expect, test } from 'vitest'
import { OfficePackage } from './package'
import { nativeInflateAvailable, readDirectory } from './zip'

const DIR = '../tests/fixtures/import/'
const packages = readdirSync(DIR).filter((name) => /\.(docx|pptx|xlsx|xlsm)$/.test(name))
const DAMAGED = "This file is damaged (one of its parts can't be read)."

describe('the package reader', () => {
  test.each(packages)('%s reads the same with the native inflater as with JSZip', async (name) => {
    expect(nativeInflateAvailable()).toBe(true)
    const bytes = new Uint8Array(readFileSync(DIR + name))
    const native = await OfficePackage.open(bytes, 'a package', true)
    const jszip = await OfficePackage.open(bytes, 'a package', false)
    const names = Object.values((await JSZip.loadAsync(bytes)).files)
      .filter((file) => !file.dir)
      .map((file) => file.name)
    expect(names.length).toBeGreaterThan(3)
    for (const part of names) {
      expect(native.has(part), part).toBe(true)
      // Compared as buffers: the two readers' arrays come from different realms in the test page.
      expect(Buffer.from((await native.bytes(part))!).equals(Buffer.from((await jszip.bytes(part))!)), part).toBe(true)
      if (part.endsWith('.xml')) expect(await native.text(part), part).toBe(await jszip.text(part))
    }
    expect(native.has('word/')).toBe(false)
    expect(await native.bytes('missing.xml')).toBeNull()
  })

  test('a damaged part fails with a sentence; what is no ZIP file goes to JSZip and is refused', async () => {
    const zip = new JSZip()
    zip.file('word/document.xml', '<w:document>'.repeat(200))
    const bytes = await zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE' })
    const data = bytes.indexOf(0x78, 30) // somewhere inside the deflated data
    bytes.fill(0xff, data, data + 8)
    const pkg = await OfficePackage.open(bytes, 'a Word document', true)
    await expect(pkg.text('word/document.xml')).rejects.toThrow(DAMAGED)

    for (const notZip of [new TextEncoder().encode('just some text'), bytes.slice(0, bytes.length - 30)]) {
      expect(readDirectory(notZip)).toBeNull()
      await expect(OfficePackage.open(notZip, 'a Word document', true)).rejects.toThrow(
        "This file isn't a Word document (it can't be opened as a package).",
      )
    }
  })

  test('encrypted entries are left to JSZip', async () => {
    const zip = new JSZip()
    zip.file('a.xml', '<a/>')
    const bytes = await zip.generateAsync({ type: 'uint8array' })
    expect(readDirectory(bytes)?.has('a.xml')).toBe(true)
    const directory = new DataView(bytes.buffer).getUint32(bytes.length - 22 + 16, true)
    bytes[directory + 8] |= 1 // the entry's "encrypted" flag
    expect(readDirectory(bytes)).toBeNull()
  })
})
