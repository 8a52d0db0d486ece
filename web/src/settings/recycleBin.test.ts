import { describe, expect, it } from 'vitest'
import type { TrashEntry } from '../shell/types'
import {
  INITIAL_SORT,
  clickRow,
  daysLeft,
  deleteConfirmation,
  emptyConfirmation,
  expiryText,
  footerSummary,
  nextSort,
  previewText,
  restoredMessage,
  sortEntries,
  toggleAll,
  typeLabel,
  EMPTY_SELECTION,
} from './recycleBin'

function entry(fields: Partial<TrashEntry>): TrashEntry {
  return {
    id: fields.title ?? 'x',
    title: '',
    subject: '',
    kind: '',
    deletedAt: '2026-12-01T10:00:00Z',
    expiresAt: '2026-12-31T10:00:00Z',
    size: 0,
    pageCount: 0,
    original: '',
    file: '',
    ...fields,
  }
}

const asset = (name: string) => entry({ title: name, kind: 'asset', original: `assets/${name}`, file: `/bin/asset-1.${name.split('.').pop()}` })

describe('type labels', () => {
  it.each([
    [entry({ kind: 'folder' }), 'Notebook'],
    [entry({}), 'Page'],
    [asset('a.GIF'), 'GIF'],
    [asset('a.jpeg'), 'Image'],
    [asset('a.opus'), 'Audio'],
    [asset('a.mkv'), 'Video'],
  ])('%#', (item, label) => expect(typeLabel(item)).toBe(label))
})

describe('days left', () => {
  const now = Date.parse('2026-12-10T12:00:00Z')
  it.each([
    ['2026-12-10T16:48:00Z', 1, '1 day'], // 0.2 days away
    ['2026-12-09T12:00:00Z', 0, 'today'], // already past
    ['2026-12-13T12:00:00Z', 3, '3 days'],
    ['', null, '—'],
    ['not a date', null, '—'],
  ])('%s', (expiresAt, days, text) => {
    expect(daysLeft(expiresAt, now)).toBe(days)
    expect(expiryText(daysLeft(expiresAt, now))).toBe(text)
  })
})

describe('sorting', () => {
  const now = Date.parse('2026-12-10T12:00:00Z')
  const items = [
    entry({ id: 'b', title: 'Émile', deletedAt: '2026-12-02T00:00:00Z', size: 5, expiresAt: '' }),
    entry({ id: 'a', title: 'apple', deletedAt: '2026-12-03T00:00:00Z', size: 50, expiresAt: '2027-01-02T00:00:00Z' }),
    entry({ id: 'c', title: 'zebra', deletedAt: '2026-12-01T00:00:00Z', size: 9, expiresAt: '2026-12-31T00:00:00Z' }),
  ]
  const ids = (order: typeof INITIAL_SORT) => sortEntries(items, order, now).map((e) => e.id)

  it('starts newest first and sorts names ignoring case and accents', () => {
    expect(ids(INITIAL_SORT)).toEqual(['a', 'b', 'c'])
    expect(ids({ column: 'name', direction: 'asc' })).toEqual(['a', 'b', 'c'])
    expect(ids({ column: 'size', direction: 'desc' })).toEqual(['a', 'c', 'b'])
    // An unreadable expiry counts as 0 days.
    expect(ids({ column: 'expires', direction: 'asc' })).toEqual(['b', 'c', 'a'])
  })

  it('reverses the active column and starts others by their kind', () => {
    expect(nextSort(INITIAL_SORT, 'deleted')).toEqual({ column: 'deleted', direction: 'asc' })
    expect(nextSort(INITIAL_SORT, 'name')).toEqual({ column: 'name', direction: 'asc' })
    expect(nextSort(INITIAL_SORT, 'type')).toEqual({ column: 'type', direction: 'asc' })
    expect(nextSort({ column: 'name', direction: 'asc' }, 'size')).toEqual({ column: 'size', direction: 'desc' })
  })
})

describe('selection', () => {
  const order = ['a', 'b', 'c', 'd', 'e']
  const plain = { toggle: false, range: false }

  it('selects one, toggles with Ctrl and takes Shift ranges from the last clicked row', () => {
    let s = clickRow(EMPTY_SELECTION, 'b', order, plain)
    expect([...s.ids]).toEqual(['b'])
    s = clickRow(s, 'd', order, { toggle: true, range: false })
    expect([...s.ids].sort()).toEqual(['b', 'd'])
    s = clickRow(s, 'a', order, { toggle: false, range: true })
    expect([...s.ids]).toEqual(['a', 'b', 'c', 'd'])
    s = clickRow(s, 'd', order, { toggle: true, range: false })
    expect([...s.ids].sort()).toEqual(['a', 'b', 'c'])
    s = clickRow(s, 'c', order, plain)
    expect([...s.ids]).toEqual(['c'])
  })

  it('Shift without an anchor selects just the row; the header selects all, then none', () => {
    expect([...clickRow(EMPTY_SELECTION, 'c', order, { toggle: false, range: true }).ids]).toEqual(['c'])
    const all = toggleAll(EMPTY_SELECTION, order)
    expect(all.ids.size).toBe(5)
    expect(toggleAll(all, order).ids.size).toBe(0)
  })
})

describe('texts', () => {
  it('builds the delete confirmation from what is being deleted', () => {
    const notebook = entry({ title: 'Trip', kind: 'folder', pageCount: 4 })
    expect(deleteConfirmation([notebook, asset('photo.png')])).toEqual({
      title: 'Delete 2 items forever?',
      message:
        '4 pages inside the notebooks will be deleted too. Pages that still use a deleted image or media file will show it as missing. This cannot be undone.',
    })
    expect(deleteConfirmation([entry({ kind: 'folder', pageCount: 1 })])).toEqual({
      title: 'Delete “Untitled” forever?',
      message: '1 page inside the notebook will be deleted too. This cannot be undone.',
    })
    expect(deleteConfirmation([entry({ title: 'A' }), entry({ title: 'B', kind: 'folder' })]).message).toBe(
      'This cannot be undone.',
    )
  })

  it('names what was restored, emptied and counted', () => {
    expect(restoredMessage([entry({ title: 'Plan' })])).toBe('Restored “Plan”.')
    expect(restoredMessage([entry({}), entry({})])).toBe('Restored 2 items.')
    expect(emptyConfirmation(1).message).toBe('1 item will be deleted forever. This cannot be undone.')
    expect(footerSummary([entry({ size: 1024 }), entry({ size: 512 })], 0)).toBe('2 items · 1.5 KB')
    expect(footerSummary([entry({ size: 10 })], 1)).toBe('1 item · 10 B · 1 selected')
  })

  it('shows a page body as plain text', () => {
    const body = 'Intro ![cat](assets/cat.png) see [the plan](note://x)\n\n\n\n<b>bold</b>&nbsp;and<img src="a.png">&#9;end\n'
    expect(previewText(body, false)).toBe('Intro [image] see the plan\n\nbold and[image] end')
    expect(previewText('Long text', true)).toBe('Long text …')
    expect(previewText(' <p></p>\n', false)).toBe('This page is empty.')
  })
})
