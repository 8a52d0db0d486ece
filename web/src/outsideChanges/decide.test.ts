import { describe, expect, it } from 'vitest'
import { REFRESH_ALL, type NotesChange } from '../shell/backendEvents'
import type { Note } from '../shell/types'
import { afterCheck, firstStep, isNotFound, storedFingerprint, type FirstStep, type OutsideState } from './decide'

const changed = (...ids: string[]): NotesChange => ({ changed: ids, removed: [], refresh: false })
const removed = (...ids: string[]): NotesChange => ({ changed: [], removed: ids, refresh: false })

describe('firstStep', () => {
  it.each<[string, NotesChange, string | null, boolean, OutsideState, FirstStep]>([
    ['another note changed', changed('b'), 'a', false, 'none', 'ignore'],
    ['a page never saved', REFRESH_ALL, null, true, 'none', 'ignore'],
    ['a clean page changed: read and compare', changed('a'), 'a', false, 'none', 'check'],
    ['a clean page on a full refresh', REFRESH_ALL, 'a', false, 'none', 'check'],
    ['a dirty page changed: ask without reading', changed('a'), 'a', true, 'none', 'conflict'],
    ['a dirty page on a full refresh: the save-time check covers it', REFRESH_ALL, 'a', true, 'none', 'ignore'],
    ['a page whose file went', removed('a'), 'a', false, 'none', 'removed'],
    ['removed wins over changed in one burst', { changed: ['a'], removed: ['a'], refresh: false }, 'a', true, 'none', 'removed'],
    ['a question already asked', changed('a'), 'a', true, 'conflict', 'ignore'],
    ['a removed file that may be back', changed('a'), 'a', true, 'removed', 'check'],
    ['a removed file on a full refresh', REFRESH_ALL, 'a', true, 'removed', 'check'],
  ])('%s', (_name, change, id, dirty, state, step) => {
    expect(firstStep(change, { id, dirty, state })).toBe(step)
  })
})

describe('afterCheck', () => {
  const note = (body: string, more: Partial<Note> = {}) =>
    ({ title: 'T', subject: '', tags: [], language: 'en', font: 'Inter', folder: '', body, cursor: 3, wrap: true, ...more }) as Note
  const known = storedFingerprint(note('one'))

  it.each<[string, Note | 'gone' | 'unreadable', boolean, string]>([
    ['the same text: nothing to do', note('one'), false, 'same'],
    ['only the view state differs', note('one', { cursor: 99, wrap: false }), true, 'same'],
    ['new text on a clean page', note('two'), false, 'reload'],
    ['a new title on a clean page', note('one', { title: 'U' }), false, 'reload'],
    ['new text on a dirty page', note('two'), true, 'conflict'],
    ['the file is gone', 'gone', false, 'removed'],
    ['the file does not read', 'unreadable', true, 'same'],
  ])('%s', (_name, read, dirty, outcome) => {
    expect(afterCheck(read, known, dirty)).toBe(outcome)
  })

  it('tells a missing note from other failures', () => {
    expect(isNotFound('Note not found: a')).toBe(true)
    expect(isNotFound('Note format error: bad header')).toBe(false)
    expect(isNotFound(new Error('Note not found: a'))).toBe(false)
  })
})
