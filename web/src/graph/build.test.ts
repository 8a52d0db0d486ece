import { describe, expect, it } from 'vitest'
import { buildGlobalGraph, buildLocalGraph, sameGraphNotes } from './build'
import { defaultSettings, type GraphSettings } from './settings'
import type { Graph, GraphNote } from './types'

const note = (id: string, fields: Partial<GraphNote> = {}): GraphNote => ({
  id,
  title: id.toUpperCase(),
  kind: 'note',
  folder: '',
  subject: '',
  tags: [],
  createdAt: '',
  updatedAt: '2025-01-01T00:00:00Z',
  links: [],
  attachments: [],
  ...fields,
})

const global = (patch: Partial<GraphSettings> = {}) => ({ ...defaultSettings('global'), ...patch })
const local = (patch: Partial<GraphSettings> = {}) => ({ ...defaultSettings('local'), ...patch })
const ids = (g: Graph) => g.vertices.map((v) => v.id).sort()
const edges = (g: Graph) => g.edges.map((e) => `${e.source}>${e.target}:${e.kind}`).sort()
const vertex = (g: Graph, id: string) => g.vertices.find((v) => v.id === id)

describe('global graph', () => {
  it('a lone page is an orphan: shown with orphans on, gone with them off', () => {
    const notes = [note('a')]
    expect(ids(buildGlobalGraph(notes, global()))).toEqual(['a'])
    expect(ids(buildGlobalGraph(notes, global({ showOrphans: false })))).toEqual([])
  })

  it('a link to a deleted note is hidden with existingOnly, else points at one hollow missing node', () => {
    const notes = [note('a', { links: ['gone', 'b'] }), note('b', { links: ['gone'] })]
    expect(edges(buildGlobalGraph(notes, global()))).toEqual(['a>b:link'])
    const g = buildGlobalGraph(notes, global({ existingOnly: false }))
    expect(edges(g)).toEqual(['a>b:link', 'a>missing:gone:link', 'b>missing:gone:link'])
    expect(vertex(g, 'missing:gone')).toMatchObject({ label: 'Missing page', kind: 'missing', note: null, degree: 2 })
  })

  it('URL-encoded targets, duplicates and self-links', () => {
    const notes = [note('a b', { links: ['a%20b', 'c%2Fd', 'c/d', '%E0%A4%A'] }), note('c/d')]
    const g = buildGlobalGraph(notes, global({ existingOnly: false }))
    expect(edges(g)).toEqual(['a b>c/d:link', 'a b>missing:%E0%A4%A:link'])
  })

  it('notebooks link to their pages; "Exam" and "exam" share one tag node; subjects and attachments', () => {
    const notes = [
      note('nb', { kind: 'folder', title: '  Biology  ' }),
      note('p', { folder: 'nb', tags: ['Exam'], subject: ' Year 2 ', attachments: ['assets/img/a.png'] }),
      note('q', { tags: ['exam', ' '], subject: 'year 2' }),
    ]
    const g = buildGlobalGraph(notes, global({ showTags: true, showSubjects: true, showAttachments: true }))
    expect(edges(g)).toEqual([
      'nb>p:notebook',
      'p>att:assets/img/a.png:attachment',
      'p>subject:year 2:subject',
      'p>tag:exam:tag',
      'q>subject:year 2:subject',
      'q>tag:exam:tag',
    ])
    expect(vertex(g, 'nb')).toMatchObject({ label: 'Biology', kind: 'notebook' })
    expect(vertex(g, 'tag:exam')).toMatchObject({ label: '#Exam', kind: 'tag', degree: 2 })
    expect(vertex(g, 'subject:year 2')?.label).toBe('Year 2')
    expect(vertex(g, 'att:assets/img/a.png')?.label).toBe('a.png')
  })

  it('the search keeps matching notes and the links among them', () => {
    const notes = [
      note('a', { title: 'Cell biology', tags: ['exam', 'bio'], subject: 'Year 2', links: ['b', 'c'] }),
      note('b', { title: 'Plants', tags: ['Bio'], subject: 'year 1', links: ['a'] }),
      note('c', { title: 'Atoms', subject: 'Chemistry' }),
      note('d', { title: '', tags: ['cell'] }),
    ]
    const cases: [string, string[]][] = [
      ['cell', ['a', 'd']],
      ['#bio', ['a', 'b']],
      ['#bio #exam', ['a']],
      ['$year', ['a', 'b']],
      ['plan $year 1', ['b']],
      ['#nothing', []],
    ]
    for (const [search, expected] of cases) expect(ids(buildGlobalGraph(notes, global({ search }))), search).toEqual(expected)
    expect(edges(buildGlobalGraph(notes, global({ search: '#bio' })))).toEqual(['a>b:link', 'b>a:link'])
    expect(vertex(buildGlobalGraph(notes, global({ search: 'cell' })), 'd')?.label).toBe('Untitled')
  })

  it('groups colour each note by the first group whose query matches', () => {
    const notes = [note('a', { tags: ['exam'] }), note('b', { subject: 'Exams' }), note('c')]
    const g = buildGlobalGraph(notes, {
      ...global({ showTags: true }),
      groups: [
        { query: '', color: '#000000' },
        { query: '#exam', color: '#2a78d6' },
        { query: 'exam', color: '#eb6834' },
      ],
    })
    expect([vertex(g, 'a')?.group, vertex(g, 'b')?.group, vertex(g, 'c')?.group, vertex(g, 'tag:exam')?.group]).toEqual([
      '#2a78d6',
      '#eb6834',
      undefined,
      undefined,
    ])
  })
})

describe('local graph', () => {
  // a → b → c → d, e → a, f tagged like a, g in a's notebook.
  const notes = [
    note('nb', { kind: 'folder' }),
    note('a', { links: ['b'], tags: ['exam'], folder: 'nb' }),
    note('b', { links: ['c', 'e'] }),
    note('c', { links: ['d'] }),
    note('d'),
    note('e', { links: ['a'] }),
    note('f', { tags: ['Exam'] }),
    note('g', { folder: 'nb' }),
  ]

  it('depth, directions and neighbour links', () => {
    const plain = { showTags: false, showSubjects: false }
    expect(ids(buildLocalGraph(notes, local(plain), 'a'))).toEqual(['a', 'b', 'e', 'nb'])
    expect(ids(buildLocalGraph(notes, local({ ...plain, depth: 2 }), 'a'))).toEqual(['a', 'b', 'c', 'e', 'g', 'nb'])
    expect(ids(buildLocalGraph(notes, local({ ...plain, incoming: false }), 'a'))).toEqual(['a', 'b'])
    expect(ids(buildLocalGraph(notes, local({ ...plain, outgoing: false }), 'a'))).toEqual(['a', 'e', 'nb'])
    // b → e joins two nodes at depth 1.
    expect(edges(buildLocalGraph(notes, local(plain), 'a'))).toContain('b>e:link')
    expect(edges(buildLocalGraph(notes, local({ ...plain, neighborLinks: false }), 'a'))).not.toContain('b>e:link')
    expect(vertex(buildLocalGraph(notes, local({ ...plain, neighborLinks: false }), 'a'), 'b')?.degree).toBe(1)
  })

  it('depth 1 with tags on also shows the other pages that carry the page’s tags', () => {
    const g = buildLocalGraph(notes, local(), 'a')
    expect(ids(g)).toEqual(['a', 'b', 'e', 'f', 'nb', 'tag:exam'])
    expect(edges(g)).toContain('f>tag:exam:tag')
  })

  it('the search limits which notes are reached; the centre and tag nodes always may be', () => {
    const g = buildLocalGraph(notes, local({ search: 'B' }), 'a')
    expect(ids(g)).toEqual(['a', 'b', 'nb', 'tag:exam'])
  })

  it('a centre not in the graph gives an empty graph', () => {
    expect(buildLocalGraph(notes, local(), 'nowhere')).toEqual({ vertices: [], edges: [] })
  })
})

describe('equal answers', () => {
  it('ignore what the graph does not show and notice what it does', () => {
    const a = [note('a', { links: ['b'], createdAt: '2024-01-01T00:00:00Z' }), note('b')]
    expect(sameGraphNotes(a, [note('a', { links: ['b'], createdAt: '2023-01-01T00:00:00Z' }), note('b')])).toBe(true)
    for (const changed of [{ title: 'x' }, { tags: ['t'] }, { links: [] }, { updatedAt: 'x' }, { attachments: ['assets/a'] }, { folder: 'nb' }]) {
      expect(sameGraphNotes(a, [note('a', { links: ['b'], ...changed }), note('b')]), JSON.stringify(changed)).toBe(false)
    }
    expect(sameGraphNotes(a, a.slice(0, 1))).toBe(false)
  })
})
