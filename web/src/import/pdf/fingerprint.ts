// Fingerprints of cut-out figures, so a picture repeated on many pages is stored once.

/** FNV-1a over the bytes, 32 bits. */
export function fnv1a(bytes: Uint8Array): number {
  let hash = 2166136261
  for (const byte of bytes) hash = Math.imul(hash ^ byte, 16777619) >>> 0
  return hash >>> 0
}

/** A second, independent 32-bit hash: each byte added, multiplied and mixed with the shifted previous value. */
export function mixHash(bytes: Uint8Array): number {
  let hash = 16777619
  for (const byte of bytes) hash = (Math.imul((hash + byte) >>> 0, 2246822507) ^ (hash >>> 13)) >>> 0
  return hash >>> 0
}

/** The byte length and both hashes, joined by colons. */
export function fingerprint(bytes: Uint8Array): string {
  return `${bytes.length}:${fnv1a(bytes)}:${mixHash(bytes)}`
}
