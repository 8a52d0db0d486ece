import { memo, type MouseEvent } from 'react'
import { displayTitle, formatDateTime } from '../shell/format'
import type { NoteSummary } from '../shell/types'
import { isNotebook, plural, tagLabel } from './homeModel'
import { FolderIcon, NotebookIcon, StarIcon } from './icons'

export interface CardProps {
  note: NoteSummary
  /** The notebook a page belongs to, for its chip. */
  notebook: NoteSummary | undefined
  pageCount: number
  selected: boolean
  /** The same functions on every render, so that a card re-renders only when what it shows changes. */
  onClick: (note: NoteSummary, event: MouseEvent) => void
  onContextMenu: (note: NoteSummary, event: MouseEvent) => void
  onMore: (note: NoteSummary, event: MouseEvent) => void
}

const chip = 'max-w-full truncate rounded-full px-2 py-0.5 text-[11px] leading-4'

export const Card = memo(function Card({ note, notebook, pageCount, selected, onClick, onContextMenu, onMore }: CardProps) {
  const folder = isNotebook(note)
  const title = displayTitle(note.title)
  const ring = selected ? 'ring-2 ring-accent-500' : 'hover:ring-2 hover:ring-accent-300'
  const tint = folder
    ? 'border-violet-300/70 bg-violet-50/90 dark:border-violet-800/70 dark:bg-violet-950/60'
    : 'fade-panel border'
  return (
    <div className="group relative h-full pt-2" data-card-id={note.id}>
      {folder && (
        <div className="absolute top-0 left-3 h-3 w-14 rounded-t-md border border-b-0 border-violet-300/70 bg-violet-100 dark:border-violet-800/70 dark:bg-violet-900/70" />
      )}
      {/* No clipping on the rounded box: its padding keeps the content off the corners, and a
          rounded clip on every card makes each scroll frame much dearer to composite. */}
      <div
        role="button"
        tabIndex={0}
        aria-label={title}
        aria-pressed={selected || undefined}
        title={folder ? `Open notebook "${title}"` : undefined}
        onClick={(event) => onClick(note, event)}
        onContextMenu={(event) => onContextMenu(note, event)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && event.target === event.currentTarget) onClick(note, event as unknown as MouseEvent)
        }}
        className={`relative flex h-full cursor-pointer flex-col rounded-xl border px-4 py-3 text-left shadow-sm transition-shadow outline-none focus-visible:ring-2 focus-visible:ring-accent-400 ${tint} ${ring}`}
      >
        <div className="flex items-start gap-2 pr-6">
          {folder && <NotebookIcon className="mt-0.5 h-4 w-4 shrink-0 text-violet-600 dark:text-violet-400" />}
          <div className="line-clamp-2 font-medium break-words">{title}</div>
          {note.favorite && <StarIcon filled className="mt-0.5 h-4 w-4 shrink-0 text-amber-500" aria-label="Favorite" />}
        </div>
        <div className="mt-2 flex min-h-0 flex-wrap gap-1 overflow-hidden">
          {notebook && (
            <span className={`${chip} flex items-center gap-1 bg-violet-100 text-violet-800 dark:bg-violet-900/60 dark:text-violet-200`}>
              <NotebookIcon className="h-3 w-3" />
              {displayTitle(notebook.title)}
            </span>
          )}
          {note.subject.trim() && (
            <span className={`${chip} flex items-center gap-1 bg-sky-100 text-sky-800 dark:bg-sky-900/60 dark:text-sky-200`}>
              <FolderIcon className="h-3 w-3" />
              {note.subject.trim()}
            </span>
          )}
          {note.tags.map((tag) => (
            <span key={tag} className={`${chip} bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300`}>
              #{tagLabel(tag)}
            </span>
          ))}
        </div>
        <div className="mt-auto line-clamp-2 shrink-0 pt-2 text-xs text-slate-500 dark:text-slate-400">
          {folder && `${plural(pageCount, 'page')} · `}Updated {formatDateTime(note.updatedAt)}
        </div>
      </div>
      <button
        type="button"
        aria-label="More actions"
        title="More actions"
        onClick={(event) => onMore(note, event)}
        className="absolute top-4 right-2 rounded-md px-1.5 text-lg leading-5 text-slate-500 opacity-0 group-hover:opacity-100 hover:bg-slate-200/70 focus:opacity-100 dark:text-slate-400 dark:hover:bg-slate-700/70"
      >
        ⋯
      </button>
    </div>
  )
})
