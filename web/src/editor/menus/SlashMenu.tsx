// The block menu: "/" at the start of a line, filtered by what follows.

import type { Editor } from '@tiptap/core'
import { useEffect, useState } from 'react'
import { getSlashMenu } from '../../shell/preferences'
import { insertDiagram } from '../../diagrams/insert'
import { insertVariable } from '../../panels/tools/variables'
import type { KeyRouter } from '../plugins/editorExtensions'
import { MenuFrame, routeMenuKey } from './MenuFrame'
import { filterSlashItems, type SlashItemId } from './slashItems'
import { DiagramIcon, ImageIcon } from '../icons'
import { slashTrigger } from './triggers'
import { useTrigger } from './useTrigger'

/** What the block menu asks of the screen. */
export interface SlashActions {
  /** Opens the gallery of uploaded pictures, which also offers a file. */
  openGallery: () => void
}

/** Runs a block menu item on the current selection (the "/" and the query are already gone). */
export async function runSlashItem(editor: Editor, id: SlashItemId, actions: SlashActions): Promise<void> {
  const chain = editor.chain().focus()
  switch (id) {
    case 'h1':
    case 'h2':
    case 'h3':
      chain.setHeading({ level: Number(id[1]) as 1 | 2 | 3 }).run()
      return
    case 'bullet':
      chain.toggleBulletList().run()
      return
    case 'numbered':
      chain.toggleOrderedList().run()
      return
    case 'task':
      chain.toggleTaskList().run()
      return
    case 'quote':
      chain.toggleBlockquote().run()
      return
    case 'code':
      chain.toggleCodeBlock().run()
      return
    case 'table':
      chain.insertTable({ rows: 3, cols: 3, withHeaderRow: true }).run()
      return
    case 'spreadsheet':
      chain.insertTable({ rows: 6, cols: 4, withHeaderRow: true }).run()
      return
    case 'diagram':
      insertDiagram(editor, 'blank')
      return
    case 'erd':
      insertDiagram(editor, 'er')
      return
    case 'pagelink':
      chain.insertContent('[[').run()
      return
    case 'divider':
      chain.setHorizontalRule().run()
      return
    case 'variable':
      await insertVariable(editor)
      return
    case 'image':
      actions.openGallery()
      return
  }
}

/** Drawn in place of glyphs that the fonts on the machine may lack. */
const SLASH_ICONS: Partial<Record<SlashItemId, () => JSX.Element>> = { diagram: DiagramIcon, image: ImageIcon }

export function SlashMenu({ editor, keyRouter, actions }: { editor: Editor; keyRouter: KeyRouter; actions: SlashActions }) {
  const { trigger, dismiss } = useTrigger(editor, slashTrigger, getSlashMenu())
  const [index, setIndex] = useState(0)
  const items = trigger ? filterSlashItems(trigger.query) : []
  const query = trigger?.query

  useEffect(() => setIndex(0), [query])

  const run = (id: SlashItemId) => {
    if (!trigger) return
    editor.chain().deleteRange({ from: trigger.from, to: trigger.to }).run()
    void runSlashItem(editor, id, actions)
  }

  useEffect(() => {
    if (!trigger) return
    keyRouter.current = (event) =>
      routeMenuKey(event, { count: items.length, index, setIndex, choose: (i) => run(items[i].id), dismiss })
    return () => {
      keyRouter.current = null
    }
  })

  if (!trigger) return null
  return (
    <MenuFrame editor={editor} at={trigger.from} width={260} testId="slash-menu">
      {items.length === 0 ? (
        <div className="px-3 py-2 text-slate-500 dark:text-slate-400">No matching blocks</div>
      ) : (
        items.map((item, i) => (
          <button
            key={item.id}
            type="button"
            data-testid={`slash-${item.id}`}
            onMouseEnter={() => setIndex(i)}
            onClick={() => run(item.id)}
            className={`flex w-full items-center gap-3 px-3 py-1.5 text-left ${i === index ? 'bg-accent-50 dark:bg-slate-700' : ''}`}
          >
            <span className="flex h-7 w-7 shrink-0 items-center justify-center rounded border border-slate-200 text-xs font-semibold text-slate-600 dark:border-slate-600 dark:text-slate-300">
              {SLASH_ICONS[item.id]?.() ?? item.glyph}
            </span>
            <span className="min-w-0">
              <span className="block font-medium">{item.title}</span>
              <span className="block truncate text-xs text-slate-500 dark:text-slate-400">{item.hint}</span>
            </span>
          </button>
        ))
      )}
    </MenuFrame>
  )
}
