// Items put into the Recycle Bin as the backend leaves them there: the note file or asset
// beside its tombstone, with a deletion time of the test's choosing.
import path from 'node:path'
import { mkdirSync, writeFileSync } from 'node:fs'

export const DAY = 86_400_000
/** A 1×1 PNG. */
export const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  'base64',
)

export function stamp(ms) {
  return new Date(ms).toISOString().replace(/\.\d+Z$/, 'Z')
}

/** A page or notebook in the bin. */
export function trashNote(server, { id, title, kind = '', subject = '', body = '', group = '', deletedAt = Date.now() }) {
  const trash = path.join(server.dataDir, 'trash')
  mkdirSync(trash, { recursive: true })
  const header = [`id: ${id}`, `title: ${title}`, subject && `subject: ${subject}`, kind && `kind: ${kind}`]
  writeFileSync(path.join(trash, `${id}.md`), `---\n${header.filter(Boolean).join('\n')}\n---\n${body}`)
  const tombstone = { deletedAt: stamp(deletedAt), group, original: '', file: '' }
  writeFileSync(path.join(trash, `${id}.json`), JSON.stringify(tombstone))
}

/** An image file in the bin, deleted from assets/{name}. */
export function trashImage(server, { id, name, deletedAt = Date.now() }) {
  const assets = path.join(server.dataDir, 'trash', 'assets')
  mkdirSync(assets, { recursive: true })
  const file = `${id}.png`
  writeFileSync(path.join(assets, file), PNG)
  const tombstone = { deletedAt: stamp(deletedAt), group: '', original: `assets/${name}`, file }
  writeFileSync(path.join(assets, `${id}.json`), JSON.stringify(tombstone))
}
