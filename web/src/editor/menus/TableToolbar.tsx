// The floating bar offered while the caret is in a table.

import type { Editor } from '@tiptap/core'
import { useEditorState } from '@tiptap/react'

export function TableToolbar({ editor }: { editor: Editor }) {
  const inTable = useEditorState({ editor, selector: ({ editor: e }) => e.isActive('table') })
  if (!inTable) return null
  const run = (command: (c: ReturnType<Editor['chain']>) => ReturnType<Editor['chain']>) => command(editor.chain().focus()).run()
  const button = 'rounded px-2 py-0.5 text-xs hover:bg-slate-100 dark:hover:bg-slate-700'
  // The bar floats over the page: it takes no room, so the page never moves when the caret
  // enters or leaves a table.
  return (
    <div className="no-print sticky top-2 z-30 h-0">
      <div
        className="mx-auto flex w-fit flex-wrap items-center gap-0.5 rounded-lg border border-slate-200 bg-white px-2 py-1 shadow-md dark:border-slate-700 dark:bg-slate-800"
        data-testid="table-toolbar"
        onMouseDown={(event) => event.preventDefault()}
      >
        <span className="mr-1 text-xs font-semibold text-slate-500">Table</span>
        <button type="button" className={button} onClick={() => run((c) => c.addColumnBefore())}>+Col ←</button>
        <button type="button" className={button} onClick={() => run((c) => c.addColumnAfter())}>+Col →</button>
        <button type="button" className={button} onClick={() => run((c) => c.deleteColumn())}>−Col</button>
        <button type="button" className={button} onClick={() => run((c) => c.addRowBefore())}>+Row ↑</button>
        <button type="button" className={button} onClick={() => run((c) => c.addRowAfter())}>+Row ↓</button>
        <button type="button" className={button} onClick={() => run((c) => c.deleteRow())}>−Row</button>
        <button type="button" className={button} onClick={() => run((c) => c.toggleHeaderRow())}>Header</button>
        <button type="button" className={button} onClick={() => run((c) => c.mergeOrSplit())}>Merge</button>
        <button type="button" className={`${button} text-red-600 dark:text-red-400`} onClick={() => run((c) => c.deleteTable())}>
          Delete table
        </button>
      </div>
    </div>
  )
}
