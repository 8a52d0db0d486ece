// Function names offered while one is typed in a formula: "ƒx" and the name, filtered by the
// letters typed; Enter or Tab puts the name and "(" in their place.

import type { Editor } from '@tiptap/core'
import type { EditorState } from '@tiptap/pm/state'
import { useEffect, useState } from 'react'
import type { KeyRouter } from '../editor/plugins/editorExtensions'
import { MenuFrame, routeMenuKey } from '../editor/menus/MenuFrame'
import type { Trigger } from '../editor/menus/triggers'
import { useTrigger } from '../editor/menus/useTrigger'
import { typedFunctionName } from './formulaRefs'
import { FUNCTION_NAMES } from './functions'
import { cellAround, cellText } from './tableDoc'

/** The name being typed in a formula cell, as a trigger. */
export function functionTrigger(state: EditorState): Trigger | null {
  const { selection } = state
  if (!selection.empty) return null
  const { $from } = selection
  const cell = cellAround($from)
  if (!cell || !cellText(cell.node).trimStart().startsWith('=')) return null
  const before = $from.parent.textBetween(0, $from.parentOffset, undefined, ' ')
  const name = typedFunctionName(before)
  if (!name) return null
  return { from: $from.pos - name.length, to: $from.pos, query: name }
}

export function matchingFunctions(query: string): string[] {
  const q = query.toUpperCase()
  return FUNCTION_NAMES.filter((name) => name.startsWith(q))
}

export function FunctionMenu({ editor, keyRouter }: { editor: Editor; keyRouter: KeyRouter }) {
  const { trigger, dismiss } = useTrigger(editor, functionTrigger)
  const [index, setIndex] = useState(0)
  const names = trigger ? matchingFunctions(trigger.query) : []
  const query = trigger?.query

  useEffect(() => setIndex(0), [query])

  const insert = (name: string) => {
    if (!trigger) return
    editor.chain().focus().insertContentAt({ from: trigger.from, to: trigger.to }, `${name}(`).run()
  }

  useEffect(() => {
    if (!trigger || !names.length) return
    keyRouter.current = (event) => routeMenuKey(event, { count: names.length, index, setIndex, choose: (i) => insert(names[i]), dismiss })
    return () => {
      keyRouter.current = null
    }
  })

  if (!trigger || !names.length) return null
  return (
    <MenuFrame editor={editor} at={trigger.from} width={200} testId="function-menu">
      {names.map((name, i) => (
        <button
          key={name}
          type="button"
          onMouseEnter={() => setIndex(i)}
          onClick={() => insert(name)}
          className={`flex w-full items-center gap-2 px-3 py-1 text-left font-mono text-xs ${i === index ? 'bg-accent-50 dark:bg-slate-700' : ''}`}
        >
          <span className="text-accent-600 dark:text-accent-400">ƒx</span>
          <span>
            {name}(
          </span>
        </button>
      ))}
    </MenuFrame>
  )
}
