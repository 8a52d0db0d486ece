// @vitest-environment jsdom
import { expect, test } from 'vitest'
import { parseBody } from '../../body'
import { textRangeOf } from './codeToggles'

// "one" spans 1..4, "two" 6..9, "three" 11..16 (each paragraph opens one position before its text).
const doc = parseBody('one\ntwo\nthree')

test.each([
  ['a selection ending at the start of the next line stops at the end of this one', 1, 6, [1, 4]],
  ['a selection starting at the end of a line starts on the next one', 4, 9, [6, 9]],
  ['both ends are moved', 4, 11, [6, 9]],
  ['a selection inside the text is left alone', 2, 8, [2, 8]],
  ['an empty selection is left alone', 6, 6, [6, 6]],
  ['a selection of one edge only is left alone', 4, 6, [4, 6]],
])('%s', (_name, from, to, expected) => {
  expect(textRangeOf(doc, from, to)).toEqual(expected)
})
