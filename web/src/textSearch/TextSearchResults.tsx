// The home screen's list of pages found by their text: title, where the page is filed, and the
// excerpt around the best match with the matched words marked. The search box keeps the focus
// and moves the active row (aria-activedescendant), so the list is used from the keyboard.

import { useEffect, useRef } from 'react'
import { displayTitle, formatDateTime } from '../shell/format'
import type { NoteSummary, TextHit } from '../shell/types'
import { snippetParts } from './snippet'

export interface TextSearchResultsProps {
  hits: TextHit[]
  active: number
  /** Notebooks by id, for the chip of a page inside one. */
  notebooks: ReadonlyMap<string, NoteSummary>
  listId: string
  onActive: (index: number) => void
  onOpen: (hit: TextHit) => void
}

export const hitOptionId = (listId: string, index: number) => `${listId}-${index}`

const chip = 'max-w-[16rem] truncate rounded-full px-2 py-0.5 text-[11px] leading-4'

function Snippet({ snippet }: { snippet: string }) {
  return (
    <p className="mt-1 line-clamp-2 text-sm break-words text-slate-600 dark:text-slate-300" data-testid="hit-snippet">
      {snippetParts(snippet).map((part, i) =>
        part.match ? (
          <mark key={i} className="rounded-sm bg-amber-200 px-0.5 text-slate-900 dark:bg-amber-400/80 dark:text-slate-950">
            {part.text}
          </mark>
        ) : (
          <span key={i}>{part.text}</span>
        ),
      )}
    </p>
  )
}

export default function TextSearchResults({ hits, active, notebooks, listId, onActive, onOpen }: TextSearchResultsProps) {
  const listRef = useRef<HTMLUListElement>(null)

  // The active row stays in sight as the arrow keys move it.
  useEffect(() => {
    listRef.current?.querySelector(`#${CSS.escape(hitOptionId(listId, active))}`)?.scrollIntoView({ block: 'nearest' })
  }, [active, listId])

  return (
    <ul ref={listRef} id={listId} role="listbox" aria-label="Pages found by their text" className="mx-auto flex max-w-4xl flex-col gap-2" data-testid="text-results">
      {hits.map((hit, index) => {
        const notebook = hit.folder ? notebooks.get(hit.folder) : undefined
        const selected = index === active
        return (
          <li
            key={hit.id}
            id={hitOptionId(listId, index)}
            role="option"
            aria-selected={selected}
            data-hit-id={hit.id}
            onMouseMove={() => !selected && onActive(index)}
            // The search box keeps the focus while a row is clicked.
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => onOpen(hit)}
            className={`fade-panel cursor-pointer rounded-xl border px-4 py-2.5 shadow-sm ${
              selected ? 'ring-2 ring-accent-500' : 'hover:ring-2 hover:ring-accent-300'
            }`}
          >
            <div className="flex items-baseline gap-2">
              <span className="min-w-0 truncate font-medium">{displayTitle(hit.title)}</span>
              {notebook && (
                <span className={`${chip} bg-violet-100 text-violet-800 dark:bg-violet-900/60 dark:text-violet-200`}>{displayTitle(notebook.title)}</span>
              )}
              {hit.subject.trim() && <span className={`${chip} bg-sky-100 text-sky-800 dark:bg-sky-900/60 dark:text-sky-200`}>{hit.subject}</span>}
              {hit.tags.slice(0, 3).map((tag) => (
                <span key={tag} className={`${chip} bg-slate-200 text-slate-700 dark:bg-slate-700 dark:text-slate-200`}>
                  #{tag.replace(/^[#$]+/, '')}
                </span>
              ))}
              <span className="ml-auto shrink-0 text-xs text-slate-500 dark:text-slate-400">{formatDateTime(hit.updatedAt)}</span>
            </div>
            {hit.snippet && <Snippet snippet={hit.snippet} />}
          </li>
        )
      })}
    </ul>
  )
}
