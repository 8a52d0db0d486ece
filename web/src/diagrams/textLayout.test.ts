import { expect, test } from 'vitest'
import { wrapText } from './textLayout'

const tenPerChar = (s: string) => s.length * 10

test('text breaks at spaces to fit the width, cuts words longer than a line, and keeps its own line breaks', () => {
  expect(wrapText('one two three', 70, tenPerChar)).toEqual(['one two', 'three'])
  expect(wrapText('abcdefghij', 40, tenPerChar)).toEqual(['abcd', 'efgh', 'ij'])
  expect(wrapText('a\n\nb  c', 100, tenPerChar)).toEqual(['a', '', 'b  c'])
  expect(wrapText('', 50, tenPerChar)).toEqual([''])
})
