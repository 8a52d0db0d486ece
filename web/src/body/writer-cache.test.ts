// @vitest-environment jsdom
// The writer keeps the Markdown of each top-level block between documents; what it gives must
// always equal the text written afresh, however the document was edited in between.
import type { Node as PMNode } from '@tiptap/pm/model'
import { Transform } from '@tiptap/pm/transform'
import { describe, expect, test } from 'vitest'
import { parseBody } from './markdown-reader'
import { serializeBody, serializeBodyUncached } from './markdown-writer'
import { BodyGenerator, Random } from './random-body'

/** Positions inside textblocks, where typing happens. */
function textPositions(doc: PMNode): number[] {
  const positions: number[] = []
  doc.descendants((node, pos) => {
    if (node.isTextblock) for (let i = 0; i <= node.content.size; i++) positions.push(pos + 1 + i)
    return !node.isTextblock
  })
  return positions
}

/** One edit of the kinds a person makes: typing, deleting, splitting, moving whole blocks. */
function randomEdit(doc: PMNode, rng: Random, generator: BodyGenerator): PMNode {
  const tr = new Transform(doc)
  const positions = textPositions(doc)
  const at = positions.length ? rng.pick(positions) : 1
  const roll = rng.next()
  try {
    if (roll < 0.35) tr.insert(at, doc.type.schema.text(rng.pick(['a', ' ', '*', '_', '#', '1.', '\t', '|'])))
    else if (roll < 0.5) tr.delete(at, Math.min(at + rng.int(1, 3), doc.content.size))
    else if (roll < 0.6) tr.split(at)
    else if (roll < 0.8) {
      // A new top-level block (often a list) between two others: the list markers after it change.
      const index = rng.int(0, doc.childCount - 1)
      let pos = 0
      for (let i = 0; i < index; i++) pos += doc.child(i).nodeSize
      tr.insert(pos, generator.document(1).firstChild!)
    } else {
      const index = rng.int(0, doc.childCount - 2)
      let pos = 0
      for (let i = 0; i < index; i++) pos += doc.child(i).nodeSize
      if (doc.childCount > 1) tr.delete(pos, pos + doc.child(index).nodeSize)
    }
  } catch {
    return doc // an edit the schema refuses there
  }
  return tr.doc
}

describe('the block cache of the writer', () => {
  test('gives the same text as writing afresh, over generated documents edited step by step', () => {
    const failures: string[] = []
    for (let seed = 1; seed <= 150 && failures.length < 3; seed++) {
      const generator = new BodyGenerator(seed)
      const rng = new Random(seed * 7919)
      let doc = generator.document(rng.int(3, 12))
      for (let step = 0; step < 25; step++) {
        const cached = serializeBody(doc)
        const fresh = serializeBodyUncached(doc)
        if (cached !== fresh) {
          failures.push(`seed ${seed}, step ${step}:\n--- cached ---\n${cached}\n--- fresh ---\n${fresh}`)
          break
        }
        doc = randomEdit(doc, rng, generator)
      }
    }
    expect(failures).toEqual([])
  }, 120_000)

  test.each([
    ['a list added before two lists changes their markers', '- a\n\n* b', 0, '- new'],
    ['numbered lists alternate their separators', '1. a\n\n1) b', 0, '1. new'],
    ['a paragraph between two lists resets the marker', '- a\n\n* b', 1, 'text'],
  ])('%s', (_name, markdown, index, insertedMarkdown) => {
    const doc = parseBody(markdown)
    serializeBody(doc) // fill the cache with the blocks as they are now
    const inserted = parseBody(insertedMarkdown).firstChild!
    let pos = 0
    for (let i = 0; i < index; i++) pos += doc.child(i).nodeSize
    const edited = new Transform(doc).insert(pos, inserted).doc
    expect(serializeBody(edited)).toBe(serializeBodyUncached(edited))
    // The blocks that did not change are the same nodes in the new document.
    expect(edited.child(index + 1)).toBe(doc.child(index))
  })
})
