import { describe, expect, it } from 'vitest'
import type { NoteSummary } from '../shell/types'
import {
  deleteManyText,
  deleteOneText,
  deriveHome,
  exportCounter,
  exportNotice,
  favoriteChanges,
  groupTooltip,
  menuPosition,
  nextView,
  viewButtonLabel,
} from './homeModel'

function note(id: string, fields: Partial<NoteSummary> = {}): NoteSummary {
  return {
    id,
    title: id,
    subject: '',
    tags: [],
    kind: '',
    folder: '',
    language: 'en',
    font: 'Inter',
    favorite: false,
    pinned: false,
    position: 0,
    createdAt: '',
    updatedAt: '2025-01-01T00:00:00Z',
    path: '',
    ...fields,
  }
}

// A notebook of five pages, a second notebook with one tagged page, and loose pages.
const nbA = note('A', { kind: 'folder', subject: 'Physics' })
const nbB = note('B', { kind: 'folder', subject: '' })
const pagesA = [1, 2, 3, 4, 5].map((i) => note(`a${i}`, { folder: 'A' }))
const pageB = note('b1', { folder: 'B', tags: ['exam'] })
const loose1 = note('x', { subject: ' Physics ', tags: ['exam', 'hard'] })
const loose2 = note('y', { subject: 'Art' })
const orphan = note('o', { folder: 'gone' })
const all = [loose2, nbA, ...pagesA, nbB, pageB, loose1, orphan]

const base = { notes: all, results: all, searching: false, notebooksMode: false, view: 'notes' as const, subject: null, tag: null }
const ids = (list: NoteSummary[]) => list.map((n) => n.id)

describe('the visible set', () => {
  it('in pages mode shows notebooks and loose pages, not pages inside notebooks', () => {
    expect(ids(deriveHome(base).visible)).toEqual(['y', 'A', 'B', 'x', 'o'])
  })

  it('while searching shows the results as they are', () => {
    expect(ids(deriveHome({ ...base, results: [pagesA[2], loose1], searching: true }).visible)).toEqual(['a3', 'x'])
  })

  it('in notebooks mode shows each notebook once, a matching page standing for its notebook', () => {
    const results = [pagesA[3], pageB, pagesA[0], nbA, loose1, orphan]
    expect(ids(deriveHome({ ...base, results, searching: true, notebooksMode: true }).visible)).toEqual(['A', 'B'])
  })
})

describe('groups', () => {
  it('subjects: a notebook weighs its pages, a loose page 1; trimmed names; empty last', () => {
    expect(deriveHome({ ...base, view: 'subjects' }).subjectGroups).toEqual([
      { name: 'Art', count: 1 },
      { name: 'Physics', count: 6 },
      { name: '', count: 2 },
    ])
  })

  it('tags: a two-tag page counts under each, untagged cards under the empty tag by weight', () => {
    expect(deriveHome({ ...base, view: 'tags' }).tagGroups).toEqual([
      { name: 'exam', count: 1 },
      { name: 'hard', count: 1 },
      // y (1), A (5 pages), B (1 page), o (1)
      { name: '', count: 8 },
    ])
  })

  it('shows the cards of the open group in the answer order', () => {
    expect(ids(deriveHome({ ...base, view: 'subjects', subject: 'Physics' }).shown)).toEqual(['A', 'x'])
    expect(ids(deriveHome({ ...base, view: 'subjects', subject: '' }).shown)).toEqual(['B', 'o'])
    expect(ids(deriveHome({ ...base, view: 'tags', tag: 'exam' }).shown)).toEqual(['x'])
    expect(ids(deriveHome({ ...base, view: 'tags', tag: '' }).shown)).toEqual(['y', 'A', 'B', 'o'])
  })

  it('there is no tags view of notebooks: the stored tags view shows all notebooks', () => {
    const d = deriveHome({ ...base, view: 'tags', tag: 'exam', notebooksMode: true })
    expect(d.view).toBe('notes')
    expect(ids(d.shown)).toEqual(['A', 'B'])
    expect(viewButtonLabel('tags', true)).toBe('Browse notebooks by subject')
  })

  it('names the group in its tooltip', () => {
    expect(groupTooltip('subject', { name: 'Art', count: 1 })).toBe('Open the 1 page in "Art"')
    expect(groupTooltip('tag', { name: '', count: 3 })).toBe('Open the 3 pages tagged "No tags"')
  })
})

it('cycles the views, and in notebooks mode only subjects and notes', () => {
  expect([nextView('notes', false), nextView('subjects', false), nextView('tags', false)]).toEqual(['subjects', 'tags', 'notes'])
  expect([nextView('notes', true), nextView('subjects', true), nextView('tags', true)]).toEqual(['subjects', 'notes', 'subjects'])
  expect([viewButtonLabel('notes', false), viewButtonLabel('subjects', false), viewButtonLabel('tags', false)]).toEqual([
    'Browse pages by subject (folders)',
    'Browse pages by tag',
    'Show all pages in one grid',
  ])
  expect(viewButtonLabel('subjects', true)).toBe('Show all notebooks')
})

describe('delete confirmations', () => {
  const counts = deriveHome(base).pageCounts
  it.each([
    [nbA, 'Delete notebook "A"?', 'Its 5 pages will be deleted too. You can restore it from the Recycle Bin (Settings → Storage).'],
    [nbB, 'Delete notebook "B"?', 'Its 1 page will be deleted too. You can restore it from the Recycle Bin (Settings → Storage).'],
    [note('e', { kind: 'folder', title: ' ' }), 'Delete notebook "Untitled"?', 'You can restore it from the Recycle Bin (Settings → Storage).'],
    [loose1, 'Delete "x"?', 'You can restore it from the Recycle Bin (Settings → Storage).'],
  ])('one card %#', (n, title, message) => {
    expect(deleteOneText(n, counts)).toEqual({ title, message })
  })

  it('several cards count the pages inside the selected notebooks', () => {
    expect(deleteManyText([nbA, nbB, loose1], counts)).toEqual({
      title: 'Delete 3 items?',
      message: 'The 6 pages inside the selected notebooks will be deleted too. You can restore them from the Recycle Bin (Settings → Storage).',
    })
    expect(deleteManyText([loose1, loose2], counts).message).toBe('You can restore them from the Recycle Bin (Settings → Storage).')
  })
})

it('favourites a selection unless all are favourites, then unfavourites all', () => {
  const fav = note('f', { favorite: true })
  expect(favoriteChanges([fav, loose1, loose2])).toEqual([
    { id: 'x', favorite: true },
    { id: 'y', favorite: true },
  ])
  expect(favoriteChanges([fav, note('g', { favorite: true })])).toEqual([
    { id: 'f', favorite: false },
    { id: 'g', favorite: false },
  ])
})

describe('export notices', () => {
  it.each([
    [[], [], 'Nothing to export — the notebook has no pages.'],
    [[], [{ title: 'T', error: 'Boom.' }], 'Export failed: Boom.'],
    [['/d/One.md'], [], 'Saved /d/One.md'],
    [['/d/a.pdf', '/d/c.pdf'], [{ title: 'B', error: 'No.' }], 'Saved 2 .pdf files to Downloads — 1 failed (B: No.)'],
  ])('%#', (saved, failures, text) => {
    expect(exportNotice({ saved, failures }, saved[0]?.endsWith('.pdf') ? '.pdf' : '.md')).toBe(text)
  })

  it('counts the page being exported, never past the total', () => {
    expect([exportCounter(0, 3), exportCounter(2, 3), exportCounter(3, 3)]).toEqual(['1/3', '3/3', '3/3'])
  })
})

it('keeps menus 200 px from the right and 140 px from the bottom', () => {
  expect(menuPosition(990, 700, 1000, 720)).toEqual({ x: 800, y: 580 })
  expect(menuPosition(10, 20, 1000, 720)).toEqual({ x: 10, y: 20 })
})
