import { describe, expect, it } from 'vitest'
import { findFirstMatch, foldWord, searchTerms, type TextBlock } from './firstMatch'
import { filterHits, hitLimit, moveActive, searchesText } from './hits'
import { matchedWords, snippetParts, snippetText } from './snippet'

const S = '\uE000'
const E = '\uE001'

describe('snippetParts', () => {
  it.each([
    ['plain text', 'no marks here', [{ text: 'no marks here', match: false }]],
    ['two matches', `the ${S}exam${E} is on ${S}Monday${E}.`, [
      { text: 'the ', match: false },
      { text: 'exam', match: true },
      { text: ' is on ', match: false },
      { text: 'Monday', match: true },
      { text: '.', match: false },
    ]],
    ['adjacent matches join', `${S}a${E}${S}b${E}`, [{ text: 'ab', match: true }]],
    ['a stray end mark is dropped', `x${E}y`, [{ text: 'xy', match: false }]],
    ['an open match runs to the end', `x ${S}yz`, [{ text: 'x ', match: false }, { text: 'yz', match: true }]],
    ['markup stays text', `${S}<img src=x onerror=alert(1)>${E}`, [{ text: '<img src=x onerror=alert(1)>', match: true }]],
    ['empty', '', []],
  ])('%s', (_name, snippet, parts) => {
    expect(snippetParts(snippet)).toEqual(parts)
  })

  it('gives the matched words once each, and the text without marks', () => {
    const snippet = `${S}Café${E} and ${S}cafe${E}, ${S}Café${E} ${S} ${E}`
    expect(matchedWords(snippet)).toEqual(['Café', 'cafe'])
    expect(snippetText(snippet)).toBe('Café and cafe, Café  ')
  })
})

describe('searchTerms', () => {
  it('folds case and diacritics, keeps the last query word as a prefix, and drops repeats', () => {
    expect(foldWord('Crème Brûlée')).toBe('creme brulee')
    expect(searchTerms('Crème bru', ['Crème'])).toEqual([
      { word: 'creme', prefix: false },
      { word: 'bru', prefix: true },
    ])
    expect(searchTerms('"exam" OR notes*', [])).toEqual([
      { word: 'exam', prefix: false },
      { word: 'or', prefix: false },
      { word: 'notes', prefix: true },
    ])
    expect(searchTerms('  ', [])).toEqual([])
  })
})

describe('findFirstMatch', () => {
  const blocks: TextBlock[] = [
    { text: 'Categories of things', start: 1 },
    { text: 'The café opens at nine; a cat sleeps.', start: 30 },
    { text: 'Ünïcode wörds', start: 80 },
  ]

  it.each<[string, string, string[], { from: number; to: number } | null]>([
    ['a whole word does not match inside a longer one', 'cat sleeps', [], { from: 30 + 26, to: 30 + 29 }],
    ['a prefix selects the whole word it starts', 'cat', [], { from: 1, to: 11 }],
    ['diacritics and case are folded', 'CAFE', [], { from: 34, to: 38 }],
    ['the marked words of the snippet are found as they stand', 'zzz', ['opens'], { from: 39, to: 44 }],
    ['the earliest place of any word wins', 'sleeps nine', [], { from: 30 + 18, to: 30 + 22 }],
    ['words in a later block', 'unicode', [], { from: 80, to: 87 }],
    ['nothing found', 'absent', [], null],
  ])('%s', (_name, query, marked, range) => {
    expect(findFirstMatch(blocks, searchTerms(query, marked))).toEqual(range)
  })

  it('maps positions back past characters whose folded form is longer or shorter', () => {
    // "é" written decomposed is two units in the page; "ﬀ" stays one unit.
    const text = 'Cafe\u0301 ﬀ déjà vu'
    const range = findFirstMatch([{ text, start: 10 }], searchTerms('deja', []))!
    expect(text.slice(range.from - 10, range.to - 10)).toBe('déjà')
    const first = findFirstMatch([{ text, start: 0 }], searchTerms('cafe', []))!
    expect(text.slice(first.from, first.to)).toBe('Cafe\u0301')
  })
})

describe('the home screen rules of text search', () => {
  const hit = (id: string, subject: string, tags: string[]) => ({ id, title: id, kind: '', folder: '', subject, tags, updatedAt: '', snippet: '' })
  const hits = [hit('a', 'Physics', ['Exam', 'week1']), hit('b', 'Chemistry', ['exam']), hit('c', '', [])]

  it('searches text only with the toggle on and free text typed', () => {
    expect(searchesText(true, { text: 'x', tags: [], subjects: [] })).toBe(true)
    expect(searchesText(true, { text: '', tags: ['exam'], subjects: [] })).toBe(false)
    expect(searchesText(false, { text: 'x', tags: [], subjects: [] })).toBe(false)
  })

  it.each<[string, string[], string[], string[]]>([
    ['no filters', [], [], ['a', 'b', 'c']],
    ['a partial subject in any case', [], ['PHYS'], ['a']],
    ['a partial tag', ['exa'], [], ['a', 'b']],
    ['filters combine', ['week'], ['phys'], ['a']],
    ['blank filters are ignored', [' '], [''], ['a', 'b', 'c']],
    ['nothing passes', ['absent'], [], []],
  ])('filters hits: %s', (_name, tags, subjects, ids) => {
    expect(filterHits(hits, { text: 'x', tags, subjects }).map((h) => h.id)).toEqual(ids)
    expect(hitLimit({ text: 'x', tags, subjects })).toBe(tags.length + subjects.length > 0 ? 500 : null)
  })

  it('moves the active row within the list', () => {
    expect(moveActive('ArrowDown', 0, 3)).toBe(1)
    expect(moveActive('ArrowDown', 2, 3)).toBe(2)
    expect(moveActive('ArrowUp', 0, 3)).toBe(0)
    expect(moveActive('PageDown', 0, 3)).toBe(2)
    expect(moveActive('PageUp', 2, 30)).toBe(0)
    expect(moveActive('ArrowDown', 0, 0)).toBeNull()
    expect(moveActive('a', 0, 3)).toBeNull()
  })
})
