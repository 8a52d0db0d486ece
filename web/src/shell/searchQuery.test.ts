import { describe, expect, it } from 'vitest'
import { parseSearchQuery } from './searchQuery'

describe('parseSearchQuery', () => {
  it.each([
    ['exam #physics $year 2', { text: 'exam', tags: ['physics'], subjects: ['year 2'] }],
    ['#a#b $ c', { text: '', tags: ['a', 'b'], subjects: ['c'] }],
    ['  plain words  ', { text: 'plain words', tags: [], subjects: [] }],
    // Quotes are only taken off tag and subject runs, once, and the inside is trimmed again.
    ['say "hello there"', { text: 'say "hello there"', tags: [], subjects: [] }],
    ['#" two words " $""quoted""', { text: '', tags: ['two words'], subjects: ['"quoted"'] }],
    ['notes # $ #"" $  ', { text: 'notes', tags: [], subjects: [] }],
    ['$Maths#x', { text: '', tags: ['x'], subjects: ['Maths'] }],
  ])('%j', (query, expected) => {
    expect(parseSearchQuery(query)).toEqual(expected)
  })
})
