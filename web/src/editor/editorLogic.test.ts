import { describe, expect, it } from 'vitest'
import { NodeSelection, TextSelection, type Selection } from '@tiptap/pm/state'
import { bodySchema } from '../body'
import { BlockEndSelection } from './plugins/blockEnd'
import type { NoteSummary } from '../shell/types'
import { hsvToRgb, parseHex, rgbToHsv, toHex } from './menus/colors'
import { parseGrid, pastedGrid } from './plugins/grid'
import { clampWidth, snapAngle } from './nodeviews/imageMath'
import { linkTarget } from './plugins/links'
import { linkTargets, matchTargets } from './menus/pageLinkTargets'
import { buildNoteInput, cleanTitleInput, contentFingerprint } from './saving/pageState'
import { loadPercent, planChunks } from './saving/progressiveLoad'
import { filterSlashItems, SLASH_ITEMS } from './menus/slashItems'
import { countLabel, countText, wordCountLabel } from './wordCount'

describe('page state', () => {
  const content = { title: ' T ', subject: ' S ', tags: [' a ', '', 'b'], language: 'en', font: 'Inter', body: 'x' }

  it('fingerprints trimmed fields, so spacing alone never makes a page dirty', () => {
    expect(contentFingerprint(content)).toBe(contentFingerprint({ ...content, title: 'T', subject: 'S', tags: ['a', 'b'] }))
    expect(contentFingerprint(content)).not.toBe(contentFingerprint({ ...content, body: 'y' }))
  })

  it('sends a notebook page without subject or tags, and a loose page with cleaned tags', () => {
    const view = { wrap: false, preview: false, sidebar: 'tools', cursor: 7 }
    const inNotebook = buildNoteInput('p1', content, view, true, 'nb')
    expect(inNotebook).toMatchObject({ id: 'p1', subject: '', tags: [], folder: 'nb', favorite: true, wrap: false, sidebar: 'tools', cursor: 7 })
    const loose = buildNoteInput(null, content, view, false, null)
    expect(loose).toMatchObject({ id: null, subject: ' S ', tags: ['a', 'b'], folder: '' })
  })

  it('removes "#" and "$" from typed titles', () => {
    expect(cleanTitleInput('#Maths $2 notes')).toBe('Maths 2 notes')
  })
})

describe('links', () => {
  it.each([
    ['', { kind: 'none' }],
    ['#section', { kind: 'none' }],
    ['duzarer://abc', { kind: 'internal', id: 'abc' }],
    ['DUZARER://a%20b', { kind: 'internal', id: 'a b' }],
    ['example.com/x', { kind: 'external', url: 'https://example.com/x' }],
    ['me@example.com', { kind: 'external', url: 'mailto:me@example.com' }],
    ['http://x.org', { kind: 'external', url: 'http://x.org' }],
    ['mailto:a@b.c', { kind: 'external', url: 'mailto:a@b.c' }],
  ])('%s', (href, target) => {
    expect(linkTarget(href)).toEqual(target)
  })
})

describe('page-link menu', () => {
  const note = (id: string, title: string, extra: Partial<NoteSummary> = {}): NoteSummary => ({
    id, title, subject: '', tags: [], kind: 'note', folder: '', language: 'en', font: 'Inter',
    favorite: false, pinned: false, position: 0, createdAt: '', updatedAt: '2025-01-01T00:00:00Z', path: '', ...extra,
  })
  const notes = [
    note('nb', 'Physics', { kind: 'folder' }),
    note('p1', 'Waves', { folder: 'nb', updatedAt: '2025-03-01T00:00:00Z' }),
    note('a', 'Wave notes', { updatedAt: '2025-02-01T00:00:00Z' }),
    note('b', 'Old waves', { updatedAt: '2025-04-01T00:00:00Z' }),
    note('me', 'Waves of mine'),
  ]

  it('orders recent first, then pages by update, notebooks, notebook pages; excludes the open page', () => {
    const rows = matchTargets(linkTargets(notes, 'me'), 'wave', ['p1'])
    expect(rows.map((r) => r.id)).toEqual(['p1', 'b', 'a'])
    expect(matchTargets(linkTargets(notes, 'me'), '', []).map((r) => r.id)).toEqual(['b', 'a', 'nb', 'p1'])
  })

  it('matches characters in order, and a notebook page by its notebook and title', () => {
    const rows = linkTargets(notes, null)
    expect(matchTargets(rows, 'wvs', []).map((r) => r.id)).toContain('p1')
    expect(matchTargets(rows, 'phy wav', []).map((r) => r.id)).toEqual(['p1'])
    expect(matchTargets(rows, 'zzz', [])).toEqual([])
    expect(matchTargets(rows, 'wave', []).find((r) => r.id === 'a')?.marks).toEqual([0, 1, 2, 3])
  })
})

describe('pasted grids', () => {
  it('reads tab-separated lines, quotes and blank rows', () => {
    expect(pastedGrid('a\tb\n1\t2\n3\t4')).toEqual([['a', 'b'], ['1', '2'], ['3', '4']])
    expect(parseGrid('"x\ty"\tz\r\n\t\n"he said ""hi"""\t1\n')).toEqual([['x\ty', 'z'], ['he said "hi"', '1']])
    expect(parseGrid('a;b;c\n1;2')).toEqual([['a', 'b', 'c'], ['1', '2', '']])
  })

  it('is no grid without tabs, or with a single row or column', () => {
    expect(pastedGrid('a,b\n1,2')).toBeNull()
    expect(pastedGrid('a\tb')).toBeNull()
    // The delimiter comes from the first line alone.
    expect(pastedGrid('a\n\tb')).toBeNull()
  })
})

describe('slash menu filter', () => {
  it('matches titles and keywords without regard to case', () => {
    expect(SLASH_ITEMS).toHaveLength(16)
    expect(filterSlashItems('').length).toBe(16)
    expect(filterSlashItems('HEAD').map((i) => i.id)).toEqual(['h1', 'h2', 'h3'])
    expect(filterSlashItems('excel').map((i) => i.id)).toEqual(['spreadsheet'])
    expect(filterSlashItems('table').map((i) => i.id)).toEqual(['table', 'erd'])
  })
})

describe('word count', () => {
  it('counts words and characters without trailing white space', () => {
    expect(countLabel(countText('Hello  world\n\n'), false)).toBe('2 words · 12 chars')
    expect(countLabel(countText('é 😀'), true)).toBe('Selected 2 words · 3 chars')
    expect(countText('')).toEqual({ words: 0, chars: 0 })
  })

  it('counts the selection while it holds text, and the page for a selected picture, rule or the caret after a block', () => {
    const s = bodySchema()
    const p = (text: string) => s.nodes.paragraph.create(null, s.text(text))
    const table = s.nodes.table.create(null, s.nodes.tableRow.create(null, s.nodes.tableCell.create(null, p('Cell text'))))
    const blocks = [p('Three little words'), s.nodes.image.create({ src: 'assets/a.png' }), s.nodes.horizontalRule.create(), table, s.nodes.paragraph.create()]
    const doc = s.nodes.doc.create(null, blocks)
    const at: number[] = []
    doc.forEach((_node, offset) => at.push(offset))
    const page = '5 words · 28 chars'
    const cases: [string, Selection, string][] = [
      ['caret', TextSelection.create(doc, 3), page],
      ['words', TextSelection.create(doc, 1, 13), 'Selected 2 words · 12 chars'],
      ['picture', NodeSelection.create(doc, at[1]), page],
      ['rule', NodeSelection.create(doc, at[2]), page],
      ['picture and rule', TextSelection.between(doc.resolve(at[1]), doc.resolve(at[3])), page],
      ['table', NodeSelection.create(doc, at[3]), 'Selected 2 words · 9 chars'],
      ['caret after the picture', new BlockEndSelection(doc.resolve(at[2])), page],
    ]
    for (const [what, selection, label] of cases) {
      expect(wordCountLabel(doc, selection).label, what).toBe(label)
      expect(wordCountLabel(doc, selection).ofSelection, what).toBe(label.startsWith('Selected'))
    }
  })
})

describe('progressive loading', () => {
  it('fills a first chunk of about 10,000 and later ones of about 15,000, at least one piece each', () => {
    expect(planChunks([6000, 3000, 4000, 9000, 9000, 20000, 100])).toEqual([[0, 2], [2, 4], [4, 5], [5, 6], [6, 7]])
    expect(loadPercent(999, 1000)).toBe(99)
    expect(loadPercent(1000, 1000)).toBe(99)
  })
})

describe('picture tools', () => {
  it.each([
    [95, { shift: false, alt: false }, 90],
    [98, { shift: false, alt: false }, 98],
    [-3, { shift: false, alt: false }, 0],
    [95, { shift: false, alt: true }, 95],
    [52, { shift: true, alt: false }, 45],
    [359.4, { shift: false, alt: false }, 0],
  ])('angle %d with %o snaps to %d', (raw, keys, expected) => {
    expect(snapAngle(raw, keys)).toBe(expected)
  })

  it('keeps widths between 40 and 4000 px', () => {
    expect([clampWidth(3), clampWidth(300.4), clampWidth(9000)]).toEqual([40, 300, 4000])
  })
})

describe('colours', () => {
  it('reads three- and six-digit hex and converts through HSV without loss', () => {
    expect(parseHex('#abc')).toEqual({ r: 170, g: 187, b: 204 })
    expect(parseHex('zzz')).toBeNull()
    for (const hex of ['#2563eb', '#fef08a', '#000000', '#ffffff']) expect(toHex(hsvToRgb(rgbToHsv(parseHex(hex)!)))).toBe(hex)
  })
})
