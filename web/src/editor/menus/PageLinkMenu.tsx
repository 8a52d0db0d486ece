// The page-link menu: "[[" and a name, replaced by a link to the chosen page or notebook.

import type { Editor } from '@tiptap/core'
import { useEffect, useState } from 'react'
import { backend } from '../../shell/backend'
import { formatDateTime } from '../../shell/format'
import { getRecentPages } from '../../shell/preferences'
import type { NoteSummary } from '../../shell/types'
import { NotebookIcon } from '../../home/icons'
import type { KeyRouter } from '../plugins/editorExtensions'
import { noteHref } from '../plugins/links'
import { Highlighted } from './Highlighted'
import { MenuFrame, routeMenuKey } from './MenuFrame'
import { linkTargets, matchTargets, type MatchedTarget } from './pageLinkTargets'
import { pageLinkTrigger } from './triggers'
import { useTrigger } from './useTrigger'

const CACHE_MS = 3000
let cached: { at: number; notes: Promise<NoteSummary[]> } | null = null

function notesForLinks(): Promise<NoteSummary[]> {
  if (!cached || Date.now() - cached.at > CACHE_MS) {
    const notes = backend.listNotes()
    cached = { at: Date.now(), notes }
    notes.catch(() => {
      cached = null
    })
  }
  return cached.notes
}

export function PageLinkMenu({ editor, keyRouter, currentId }: { editor: Editor; keyRouter: KeyRouter; currentId: () => string | null }) {
  const { trigger, dismiss } = useTrigger(editor, pageLinkTrigger)
  const [notes, setNotes] = useState<NoteSummary[]>([])
  const [index, setIndex] = useState(0)
  const open = trigger !== null
  const query = trigger?.query ?? ''

  useEffect(() => {
    if (!open) return
    let alive = true
    notesForLinks()
      .then((list) => alive && setNotes(list))
      .catch(() => undefined)
    return () => {
      alive = false
    }
  }, [open, query])
  useEffect(() => setIndex(0), [query])

  const rows = open ? matchTargets(linkTargets(notes, currentId()), query, getRecentPages()) : []

  const choose = (row: MatchedTarget) => {
    if (!trigger) return
    const title = row.title.trim() ? row.title : 'Untitled'
    editor
      .chain()
      .focus()
      .insertContentAt({ from: trigger.from, to: trigger.to }, [
        { type: 'text', text: title, marks: [{ type: 'link', attrs: { href: noteHref(row.id) } }] },
        { type: 'text', text: ' ' },
      ])
      .unsetMark('link')
      .run()
  }

  useEffect(() => {
    if (!trigger) return
    keyRouter.current = (event) =>
      routeMenuKey(event, { count: rows.length, index, setIndex, choose: (i) => choose(rows[i]), dismiss })
    return () => {
      keyRouter.current = null
    }
  })

  if (!trigger) return null
  return (
    <MenuFrame editor={editor} at={trigger.from} width={340} testId="page-link-menu">
      <div className="border-b border-slate-100 px-3 pb-1.5 pt-1 text-xs text-slate-500 dark:border-slate-700 dark:text-slate-400">
        Link to a page or notebook <span className="text-slate-400">{query ? `“${query}”` : 'keep typing to search'}</span>
      </div>
      {rows.length === 0 ? (
        <div className="px-3 py-2 text-slate-500 dark:text-slate-400">No matching pages or notebooks</div>
      ) : (
        rows.map((row, i) => (
          <button
            key={row.id}
            type="button"
            data-testid="page-link-row"
            onMouseEnter={() => setIndex(i)}
            onClick={() => choose(row)}
            className={`flex w-full items-center gap-2 px-3 py-1.5 text-left ${i === index ? 'bg-accent-50 dark:bg-slate-700' : ''}`}
          >
            <span className="flex w-4 shrink-0 justify-center text-slate-400" data-testid="page-link-icon">
              {row.kind === 'notebook' ? <NotebookIcon className="h-4 w-4" aria-label="Notebook" /> : '¶'}
            </span>
            <span className="min-w-0 flex-1 truncate">
              <Highlighted text={row.title.trim() ? row.title : 'Untitled'} marks={row.title.trim() ? row.marks : []} />
              {row.kind === 'notebookPage' && <span className="ml-1.5 text-xs text-slate-400">{row.notebookTitle}</span>}
            </span>
            <span className="shrink-0 text-xs text-slate-400">
              {row.kind === 'notebook' ? 'Notebook' : formatDateTime(row.updatedAt).split(' · ')[0]}
            </span>
          </button>
        ))
      )}
    </MenuFrame>
  )
}
