// The floating bar offered while the caret is in a table: beside the table's top right when the
// page has room there, else just above the table (or below it), following it as the page
// scrolls, never over the line being edited.

import type { Editor } from '@tiptap/core'
import { useEditorState } from '@tiptap/react'
import { useRef, type RefObject } from 'react'
import { useFloatingBeside } from './useFloatingBeside'

/** The element of the table that holds the caret. */
function tableElement(editor: Editor): HTMLElement | null {
  const { $from } = editor.state.selection
  for (let d = $from.depth; d > 0; d--) {
    if ($from.node(d).type.name !== 'table') continue
    const dom = editor.view.nodeDOM($from.before(d))
    // The table itself, not the full-width wrapper that scrolls it sideways.
    return dom instanceof HTMLElement ? (dom.querySelector('table') ?? dom) : null
  }
  return null
}

/** `scroller` is the page's scroll area, in which the bar is placed (outside the zoomed page). */
export function TableToolbar({ editor, scroller }: { editor: Editor; scroller: RefObject<HTMLDivElement> }) {
  const inTable = useEditorState({ editor, selector: ({ editor: e }) => e.isActive('table') })
  const bar = useRef<HTMLDivElement>(null)
  useFloatingBeside({
    editor,
    active: inTable,
    bar,
    frame: () => scroller.current,
    block: () => tableElement(editor),
    scroller: () => scroller.current,
    avoidCaret: true,
    prefer: 'right',
  })
  if (!inTable) return null
  const run = (command: (c: ReturnType<Editor['chain']>) => ReturnType<Editor['chain']>) => command(editor.chain().focus()).run()
  const button = 'whitespace-nowrap rounded px-2 py-0.5 text-xs hover:bg-slate-100 dark:hover:bg-slate-700'
  return (
    <div
      ref={bar}
      className="no-print absolute z-30 flex max-w-[calc(100%-0.75rem)] flex-wrap items-center gap-0.5 rounded-lg border border-slate-200 bg-white px-2 py-1 shadow-md dark:border-slate-700 dark:bg-slate-800"
      style={{ visibility: 'hidden', top: 0, left: 0 }}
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
  )
}
