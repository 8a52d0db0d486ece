// The editor's door to formulas and charts. The engine, the formula display and the charts'
// following of tables load the first time a page holds a formula cell or a chart (or a table
// tool asks for them); until then this is all the editor carries. A chart pasted or dropped
// into a page never follows a table of it: its source is dropped on the way in.

import { Extension, type Editor } from '@tiptap/core'
import { Fragment, Slice, type Node as PMNode } from '@tiptap/pm/model'
import { Plugin, PluginKey } from '@tiptap/pm/state'
import { useEffect, useState } from 'react'
import type { KeyRouter } from '../editor/plugins/editorExtensions'

type SheetsModule = typeof import('./editorSheets')

const loads = new WeakMap<Editor, Promise<SheetsModule>>()
const waiting = new WeakMap<Editor, ((m: SheetsModule) => void)[]>()

/** Loads and installs the formula and chart plugins in this editor, once. */
export function loadSheets(editor: Editor): Promise<SheetsModule> {
  let load = loads.get(editor)
  if (!load) {
    load = import('./editorSheets').then((m) => {
      m.installSheets(editor)
      for (const notify of waiting.get(editor) ?? []) notify(m)
      waiting.delete(editor)
      return m
    })
    loads.set(editor, load)
  }
  return load
}

function whenLoaded(editor: Editor, notify: (m: SheetsModule) => void): void {
  const load = loads.get(editor)
  if (load) void load.then(notify)
  else waiting.set(editor, [...(waiting.get(editor) ?? []), notify])
}

const isCell = (node: PMNode) => node.type.spec.tableRole === 'cell' || node.type.spec.tableRole === 'header_cell'

/** A chart anywhere, or a table cell starting with "=". */
export function needsSheets(doc: PMNode): boolean {
  let found = false
  doc.descendants((node) => {
    if (found) return false
    if (node.type.name === 'chart') found = true
    else if (isCell(node)) {
      if (node.textContent.trimStart().startsWith('=')) found = true
      return false
    }
    return !node.isTextblock && !node.isAtom
  })
  return found
}

function unlinkCharts(fragment: Fragment): Fragment {
  const nodes: PMNode[] = []
  fragment.forEach((node) => {
    if (node.type.name === 'chart' && node.attrs.source !== null) nodes.push(node.type.create({ ...node.attrs, source: null }, null, node.marks))
    else nodes.push(node.isLeaf ? node : node.copy(unlinkCharts(node.content)))
  })
  return Fragment.fromArray(nodes)
}

export const SheetsLoader = Extension.create({
  name: 'sheetsLoader',
  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: new PluginKey('sheetsLoader'),
        props: {
          transformPasted: (slice) => new Slice(unlinkCharts(slice.content), slice.openStart, slice.openEnd),
        },
      }),
    ]
  },
  onCreate() {
    if (needsSheets(this.editor.state.doc)) void loadSheets(this.editor)
  },
  onTransaction({ transaction }) {
    if (transaction.docChanged && !loads.has(this.editor) && needsSheets(transaction.doc)) void loadSheets(this.editor)
  },
})

/** The formula function menu, once formulas have loaded. */
export function SheetsMenus({ editor, keyRouter }: { editor: Editor; keyRouter: KeyRouter }) {
  const [sheets, setSheets] = useState<SheetsModule | null>(null)
  useEffect(() => {
    let alive = true
    whenLoaded(editor, (m) => alive && setSheets(m))
    return () => {
      alive = false
    }
  }, [editor])
  return sheets ? <sheets.FunctionMenu editor={editor} keyRouter={keyRouter} /> : null
}
