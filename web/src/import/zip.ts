// A reader for the ZIP container of office packages that inflates with the browser's own
// DecompressionStream, several times faster than inflating in script. It reads the central
// directory only; packages it doesn't handle (ZIP64, encrypted or unusually compressed parts)
// and browsers without raw-deflate streams go to JSZip instead (`readDirectory` answers null).

export interface ZipEntry {
  /** 0 (stored) or 8 (deflated). */
  method: number
  compressedSize: number
  /** Offset of the entry's local header in the file. */
  headerOffset: number
}

const END_OF_DIRECTORY = 0x06054b50
const DIRECTORY_ENTRY = 0x02014b50
const LOCAL_HEADER = 0x04034b50
/** The end record is 22 bytes and may be followed by a comment of at most 65535. */
const END_SEARCH = 22 + 0xffff

export function nativeInflateAvailable(): boolean {
  if (typeof DecompressionStream !== 'function') return false
  try {
    new DecompressionStream('deflate-raw')
    return true
  } catch {
    return false
  }
}

/** The entries of a ZIP file by name, or null when this reader leaves the file to JSZip. */
export function readDirectory(bytes: Uint8Array): Map<string, ZipEntry> | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength)
  let end = -1
  for (let at = bytes.length - 22; at >= Math.max(0, bytes.length - END_SEARCH); at--) {
    if (view.getUint32(at, true) === END_OF_DIRECTORY) {
      end = at
      break
    }
  }
  if (end < 0) return null
  const count = view.getUint16(end + 10, true)
  const size = view.getUint32(end + 12, true)
  let at = view.getUint32(end + 16, true)
  // 0xffff and 0xffffffff stand for values kept in ZIP64 records.
  if (count === 0xffff || size === 0xffffffff || at === 0xffffffff || at + size > end) return null
  const names = new TextDecoder()
  const entries = new Map<string, ZipEntry>()
  for (let i = 0; i < count; i++) {
    if (at + 46 > end || view.getUint32(at, true) !== DIRECTORY_ENTRY) return null
    const flags = view.getUint16(at + 8, true)
    const method = view.getUint16(at + 10, true)
    const compressedSize = view.getUint32(at + 20, true)
    const nameLength = view.getUint16(at + 28, true)
    const extraLength = view.getUint16(at + 30, true)
    const commentLength = view.getUint16(at + 32, true)
    const headerOffset = view.getUint32(at + 42, true)
    if (flags & 1 || (method !== 0 && method !== 8) || compressedSize === 0xffffffff || headerOffset === 0xffffffff) return null
    const name = names.decode(bytes.subarray(at + 46, at + 46 + nameLength))
    if (!name.endsWith('/')) entries.set(name, { method, compressedSize, headerOffset })
    at += 46 + nameLength + extraLength + commentLength
  }
  return entries
}

const DAMAGED = "This file is damaged (one of its parts can't be read)."

/** The stored bytes of an entry, inflated. */
export async function entryBytes(bytes: Uint8Array, entry: ZipEntry): Promise<Uint8Array> {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength)
  const at = entry.headerOffset
  if (at + 30 > bytes.length || view.getUint32(at, true) !== LOCAL_HEADER) throw new Error(DAMAGED)
  const start = at + 30 + view.getUint16(at + 26, true) + view.getUint16(at + 28, true)
  if (start + entry.compressedSize > bytes.length) throw new Error(DAMAGED)
  const data = bytes.subarray(start, start + entry.compressedSize)
  if (entry.method === 0) return data
  try {
    return await inflateRaw(data)
  } catch {
    throw new Error(DAMAGED)
  }
}

async function inflateRaw(data: Uint8Array): Promise<Uint8Array> {
  const stream = new DecompressionStream('deflate-raw')
  const writer = stream.writable.getWriter()
  // The writer's promises fail with the reader when the data is damaged; the reader reports it.
  writer.write(data as Uint8Array<ArrayBuffer>).catch(() => undefined)
  writer.close().catch(() => undefined)
  const chunks: Uint8Array[] = []
  let length = 0
  const reader = stream.readable.getReader()
  for (let next = await reader.read(); !next.done; next = await reader.read()) {
    chunks.push(next.value)
    length += next.value.length
  }
  if (chunks.length === 1) return chunks[0]
  const out = new Uint8Array(length)
  let offset = 0
  for (const chunk of chunks) {
    out.set(chunk, offset)
    offset += chunk.length
  }
  return out
}
