import { Editor } from '@tiptap/core'
import { TextSelection } from '@tiptap/pm/state'
import { describe, expect, it } from 'vitest'
import { bodyMarkdown, createBodyExtensions, parseBodyJSON } from '../body'
import type { NoteSummary } from '../shell/types'
import { mediaGroups, uploadExtension } from './assets'
import { noteLinks } from './links'
import { droppedOrder, listWidth } from './pageList'
import { filterEntries, SECTION_TITLES, switchEntries, switchWidth, SWITCH_LIMIT } from './quickSwitch'
import { chipsThatFit, withTag } from './tags'
import { scrambled, scrambleSelection } from './tools/redaction'
import { inkBox } from './tools/signatureInk'
import { renameVariables, variableCounts } from './tools/variables'

const summary = (id: string, extra: Partial<NoteSummary> = {}): NoteSummary => ({
  id,
  title: id,
  subject: '',
  tags: [],
  kind: 'note',
  folder: '',
  language: 'en',
  font: 'Inter',
  favorite: false,
  pinned: false,
  position: 0,
  createdAt: '2025-01-01T00:00:00Z',
  updatedAt: '2025-01-01T00:00:00Z',
  path: '',
  ...extra,
})

describe('quick switch', () => {
  const notes = [
    summary('nb', { kind: 'folder', title: 'Geology' }),
    summary('other', { kind: 'folder', title: 'History' }),
    summary('p1', { folder: 'nb', title: 'Rocks', updatedAt: '2025-01-02T00:00:00Z' }),
    summary('p2', { folder: 'nb', title: 'Minerals', updatedAt: '2025-01-03T00:00:00Z' }),
    summary('h1', { folder: 'other', title: 'Rome' }),
    summary('loose', { title: 'Loose notes', subject: 'Misc' }),
    summary('orphan', { folder: 'gone', title: 'Orphan page' }),
  ]

  it('ranks the open page, the recent ones, the notebook’s pages, pages, notebooks, other notebooks’ pages; never the open notebook', () => {
    const entries = switchEntries(notes, { currentId: 'p1', notebookId: 'nb', recent: ['h1', 'p1', 'nb'] })
    expect(entries.map((e) => [e.id, SECTION_TITLES[e.rank]])).toEqual([
      ['p1', 'Recently opened'],
      ['h1', 'Recently opened'],
      ['p2', 'In this notebook'],
      ['loose', 'Pages'],
      ['orphan', 'Pages'],
      ['other', 'Notebooks'],
    ])
  })

  it('filters as the page-link menu matches, with the letters to highlight, and stops at 300', () => {
    const entries = switchEntries(notes, { currentId: null, notebookId: null, recent: [] })
    expect(filterEntries(entries, 'rck').map((r) => [r.id, r.marks])).toEqual([['p1', [0, 2, 3]]])
    expect(filterEntries(entries, 'geo mine').map((r) => r.id)).toEqual(['p2'])
    const many = Array.from({ length: 400 }, (_, i) => summary(`n${i}`))
    expect(filterEntries(switchEntries(many, { currentId: null, notebookId: null, recent: [] }), 'n')).toHaveLength(SWITCH_LIMIT)
  })

  it('is 576 px wide, narrowed to the window but never below 240 px', () => {
    expect(switchWidth(100, 1400)).toBe(576)
    expect(switchWidth(100, 500)).toBe(392)
    expect(switchWidth(400, 500)).toBe(240)
  })
})

describe('notebook page list', () => {
  const pages = [summary('a', { pinned: true }), summary('b', { pinned: true }), summary('c'), summary('d')]

  it('moves a page only among pages of the same pinned state, and not onto its own place', () => {
    expect(droppedOrder(pages, 'c', 'a', false)).toBeNull()
    expect(droppedOrder(pages, 'd', 'c', false)).toEqual(['a', 'b', 'd', 'c'])
    expect(droppedOrder(pages, 'a', 'b', true)).toEqual(['b', 'a', 'c', 'd'])
    expect(droppedOrder(pages, 'c', 'd', false)).toBeNull()
    expect(droppedOrder(pages, 'c', 'c', true)).toBeNull()
  })

  it('is as wide as stored, or 224 px (176 compact), between 128 px and a quarter of the window', () => {
    expect(listWidth(null, false, 1600)).toBe(224)
    expect(listWidth(null, true, 1600)).toBe(176)
    expect(listWidth(900, false, 1600)).toBe(400)
    expect(listWidth(50, false, 1600)).toBe(128)
    expect(listWidth(null, false, 600)).toBe(150)
  })
})

describe('links of a page', () => {
  it('lists each linked note once, in order, whatever the scheme’s case, without the page itself', () => {
    const body = 'See [A](duzarer://a) and [A again](duzarer://a), [B](DUZARER://b%20c), [me](duzarer://self) and [web](https://x.org).'
    expect(noteLinks(body, 'self')).toEqual(['a', 'b c'])
    expect(noteLinks('[bad](duzarer://%E0%A4%A)', null)).toEqual(['%E0%A4%A'])
  })
})

describe('tags', () => {
  it('adds "#Exam" as Exam, and "exam" afterwards adds nothing', () => {
    const once = withTag([], '  #Exam ')
    expect(once).toEqual(['Exam'])
    expect(withTag(once, 'exam')).toEqual(['Exam'])
    expect(withTag(once, ' $# ')).toEqual(['Exam'])
  })

  it('fits as many chips as the width takes, keeping room for "…"', () => {
    expect(chipsThatFit([50, 50, 50], 200, 6, 20)).toBe(3)
    expect(chipsThatFit([50, 50, 50], 140, 6, 20)).toBe(2)
    expect(chipsThatFit([150, 50], 100, 6, 20)).toBe(0)
  })
})

describe('assets of the Media tab', () => {
  it('sorts uploads into gifs (not the presets), video and audio, and leaves the images out', () => {
    const groups = mediaGroups(['assets/a.gif', 'assets/preset-x.gif', 'assets/b.mp4', 'assets/c.MP3', 'assets/d.png', 'assets/e.mkv'])
    expect(groups).toEqual({ gifs: ['assets/a.gif'], video: ['assets/b.mp4', 'assets/e.mkv'], audio: ['assets/c.MP3'] })
    expect([uploadExtension('clip.m-p4'), uploadExtension('noext'), uploadExtension('.hidden')]).toEqual(['mp4', 'bin', 'bin'])
  })
})

describe('page tools', () => {
  const editorWith = (markdown: string) => {
    const extensions = createBodyExtensions()
    return new Editor({ extensions, content: parseBodyJSON(markdown) })
  }
  const select = (editor: Editor, from: number, to: number) =>
    editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, from, to)))

  it('redacts "ab cd" as "XX XX", or as five X under one bar', () => {
    expect(scrambled('ab cd', 'redact')).toBe('XX XX')
    expect(scrambled('ab cd', 'bar')).toBe('XXXXX')
    const editor = editorWith('ab cd')
    select(editor, 1, 6)
    expect(scrambleSelection(editor, 'bar')).toBe(true)
    const marks = new Set<string>()
    editor.state.doc.descendants((n) => {
      if (n.isText) n.marks.forEach((m) => marks.add(m.type.name))
    })
    expect(editor.state.doc.textContent).toBe('XXXXX')
    expect([...marks]).toEqual(['redaction'])
    editor.destroy()
  })

  it('obfuscates letters and digits only, keeping spaces and the other marks', () => {
    const text = scrambled('Hi there 42', 'obfuscate', () => 0)
    expect(text).toBe('aa aaaaa aa')
    const editor = editorWith('**bold** word')
    select(editor, 1, 12)
    scrambleSelection(editor, 'obfuscate')
    expect(editor.state.doc.textContent).toMatch(/^[a-zA-Z0-9]{4} [a-zA-Z0-9]{4}$/)
    expect(bodyMarkdown(editor)).toMatch(/^\*\*[a-zA-Z0-9]{4}\*\* /)
    select(editor, 3, 3)
    expect(scrambleSelection(editor, 'redact')).toBe(false)
    editor.destroy()
  })

  it('renames every copy of a variable in one step', () => {
    const editor = editorWith('Dear you, hello')
    editor.commands.insertContentAt(1, [{ type: 'variable', attrs: { name: 'who' } }, { type: 'text', text: ' and ' }, { type: 'variable', attrs: { name: 'who' } }])
    expect(variableCounts(editor.state.doc)).toEqual([{ name: 'who', count: 2 }])
    expect(renameVariables(editor, 'who', 'client')).toBe(true)
    expect(variableCounts(editor.state.doc)).toEqual([{ name: 'client', count: 2 }])
    expect(renameVariables(editor, 'client', 'client')).toBe(false)
    editor.destroy()
  })

  it('crops a signature to its ink with a margin, inside the canvas', () => {
    const ink = new Set(['10,5', '20,8'])
    const alpha = (x: number, y: number) => (ink.has(`${x},${y}`) ? 255 : 0)
    expect(inkBox(100, 50, alpha, 6)).toEqual({ x: 4, y: 0, width: 23, height: 15 })
    expect(inkBox(100, 50, () => 0, 6)).toBeNull()
  })
})
