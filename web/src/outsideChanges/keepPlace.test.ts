import { describe, expect, it } from 'vitest'
import { bodySchema, parseBody } from '../body'
import { mapCaret } from './keepPlace'

const schema = bodySchema()
const doc = (markdown: string) => parseBody(markdown, schema)
/** The position just after `text`, the first time it occurs. */
function after(markdown: string, text: string): number {
  let found = -1
  doc(markdown).descendants((node, pos) => {
    if (found < 0 && node.isText && node.text!.includes(text)) found = pos + node.text!.indexOf(text) + text.length
  })
  if (found < 0) throw new Error(`no ${text}`)
  return found
}

describe('mapCaret', () => {
  const before = 'First line.\n\nSecond line.\n\nThird line.'
  const caret = after(before, 'Second')

  it.each<[string, string, string]>([
    ['a change after the caret leaves it', 'First line.\n\nSecond line.\n\nThird line, longer.', 'Second'],
    ['a change before the caret moves it with the text', 'First line, much longer now.\n\nSecond line.\n\nThird line.', 'Second'],
    ['a paragraph added before the caret', 'New start.\n\nFirst line.\n\nSecond line.\n\nThird line.', 'Second'],
    ['a paragraph removed before the caret', 'Second line.\n\nThird line.', 'Second'],
    ['nothing changed', before, 'Second'],
  ])('%s', (_name, next, word) => {
    expect(mapCaret(doc(before), doc(next), caret)).toBe(after(next, word))
  })

  it('puts a caret inside the changed stretch at its end, and never past the document', () => {
    const next = 'First line.\n\nSec—changed—ond line.\n\nThird line.'
    expect(mapCaret(doc(before), doc(next), caret)).toBe(after(next, 'ond'))
    const short = doc('First')
    expect(mapCaret(doc(before), short, caret)).toBeLessThanOrEqual(short.content.size)
  })
})
