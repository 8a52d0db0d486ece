import { describe, expect, it } from 'vitest'
import { changeCounts, editScript, wordDiff, type DiffPart } from './wordDiff'

/** The two texts a comparison stands for, rebuilt from its parts. */
function sides(parts: DiffPart[]): { before: string; after: string } {
  return {
    before: parts.filter((p) => p.kind !== 'added').map((p) => p.text).join(''),
    after: parts.filter((p) => p.kind !== 'removed').map((p) => p.text).join(''),
  }
}

describe('wordDiff', () => {
  it.each([
    ['an unchanged text', 'One line.\nTwo lines.\n', 'One line.\nTwo lines.\n', [{ kind: 'same', text: 'One line.\nTwo lines.\n' }]],
    ['one word replaced', 'the cat sat', 'the dog sat', [
      { kind: 'same', text: 'the ' },
      { kind: 'removed', text: 'cat' },
      { kind: 'added', text: 'dog' },
      { kind: 'same', text: ' sat' },
    ]],
    ['a phrase replaced reads as two phrases', 'a big cat here', 'a small dog here', [
      { kind: 'same', text: 'a ' },
      { kind: 'removed', text: 'big cat' },
      { kind: 'added', text: 'small dog' },
      { kind: 'same', text: ' here' },
    ]],
    ['a paragraph added between two', 'First.\n\nLast.\n', 'First.\n\nMiddle.\n\nLast.\n', [
      { kind: 'same', text: 'First.\n\n' },
      { kind: 'added', text: 'Middle.\n\n' },
      { kind: 'same', text: 'Last.\n' },
    ]],
    ['everything removed', 'Gone now', '', [{ kind: 'removed', text: 'Gone now' }]],
    ['from nothing', '', 'New text', [{ kind: 'added', text: 'New text' }]],
    ['punctuation apart from words', 'Hello, world.', 'Hello; world!', [
      { kind: 'same', text: 'Hello' },
      { kind: 'removed', text: ',' },
      { kind: 'added', text: ';' },
      { kind: 'same', text: ' world' },
      { kind: 'removed', text: '.' },
      { kind: 'added', text: '!' },
    ]],
  ])('%s', (_name, before, after, expected) => {
    const parts = wordDiff(before, after)
    expect(parts).toEqual(expected)
    expect(sides(parts)).toEqual({ before, after })
  })

  it('keeps both texts whole for random edits of a long page', () => {
    let seed = 7
    const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648
    const words = ['alpha', 'beta', 'gamma', 'delta', 'ünïcödé', '42', '—', 'end.']
    const text = (count: number) =>
      Array.from({ length: count }, (_, i) => words[Math.floor(random() * words.length)] + (i % 12 === 11 ? '\n' : ' ')).join('')
    for (let round = 0; round < 20; round++) {
      const before = text(400)
      const after = before
        .split('\n')
        .map((line) => (random() < 0.2 ? text(8) : line))
        .join('\n')
      const parts = wordDiff(before, after)
      expect(sides(parts)).toEqual({ before, after })
      for (let i = 1; i < parts.length; i++) expect(parts[i].kind).not.toBe(parts[i - 1].kind)
    }
  })

  it('counts the words added and removed', () => {
    expect(changeCounts(wordDiff('one two three', 'one 2 three four'))).toEqual({ added: 2, removed: 1 })
  })

  it('gives up on word detail past its edit limit but still shows both texts', () => {
    expect(editScript(['a', 'b'], ['c', 'd'], 1)).toBeNull()
    const before = Array.from({ length: 3000 }, (_, i) => `w${i}`).join(' ')
    const after = Array.from({ length: 3000 }, (_, i) => `v${i}`).join(' ')
    const parts = wordDiff(before, after)
    expect(sides(parts)).toEqual({ before, after })
  })
})
