// Find and replace: every case-insensitive match in the page's text runs is marked, the current
// one distinctly.

import { Extension } from '@tiptap/core'
import type { Node as PMNode } from '@tiptap/pm/model'
import { Plugin, PluginKey, type EditorState } from '@tiptap/pm/state'
import { Decoration, DecorationSet } from '@tiptap/pm/view'

export interface FindState {
  query: string
  current: number
  matches: { from: number; to: number }[]
  decorations: DecorationSet
}

export const findKey = new PluginKey<FindState>('find')

/** Matches within each text run (a match never spans two differently marked pieces). */
export function findMatches(doc: PMNode, query: string): { from: number; to: number }[] {
  if (!query) return []
  const needle = query.toLowerCase()
  const found: { from: number; to: number }[] = []
  doc.descendants((node, pos) => {
    if (!node.isText) return true
    const text = (node.text ?? '').toLowerCase()
    for (let at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.length)) {
      found.push({ from: pos + at, to: pos + at + needle.length })
    }
    return false
  })
  return found
}

function build(doc: PMNode, query: string, current: number): FindState {
  const matches = findMatches(doc, query)
  const index = matches.length ? Math.min(Math.max(current, 0), matches.length - 1) : -1
  const decorations = DecorationSet.create(
    doc,
    matches.map((m, i) => Decoration.inline(m.from, m.to, { class: i === index ? 'find-match find-current' : 'find-match' })),
  )
  return { query, current: index, matches, decorations }
}

export interface FindMeta {
  query?: string
  current?: number
}

export const FindExtension = Extension.create({
  name: 'find',
  addProseMirrorPlugins() {
    return [
      new Plugin<FindState>({
        key: findKey,
        state: {
          init: (_config, state) => build(state.doc, '', -1),
          apply(tr, value, _old, state) {
            const meta = tr.getMeta(findKey) as FindMeta | undefined
            if (meta) return build(state.doc, meta.query ?? value.query, meta.current ?? value.current)
            if (tr.docChanged && value.query) return build(state.doc, value.query, value.current)
            return value
          },
        },
        props: {
          decorations: (state: EditorState) => findKey.getState(state)?.decorations,
        },
      }),
    ]
  },
})
