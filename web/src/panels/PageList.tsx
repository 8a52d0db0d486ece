// The pages of the open notebook, beside the page: open, rename in place, pin, delete and drag
// into order; the notebook's name and subject at the top; collapsible to a narrow strip.

import { useCallback, useEffect, useRef, useState, type DragEvent, type KeyboardEvent } from 'react'
import { NotebookDialog, saveNotebook } from '../home/NotebookDialog'
import { NotebookIcon, PencilIcon, PinIcon, PlusIcon } from '../home/icons'
import { backend } from '../shell/backend'
import { confirmDialog } from '../shell/dialogs'
import { errorText } from '../shell/format'
import { tooltip } from '../shell/keys'
import { getFolderPanel, getFolderPanelWidth, setFolderPanel, setFolderPanelWidth } from '../shell/preferences'
import type { Note, NoteSummary } from '../shell/types'
import { useEscapeCloses } from '../shell/useEscapeCloses'
import type { PanelContext } from './context'
import { cleanName, droppedOrder, listWidth, MIN_LIST_WIDTH, OPEN_DELAY_MS, pageTitle } from './pageList'
import { PanelEdge, usePanelWidth, useWindowWidth } from './PanelEdge'

const iconButton = 'flex h-7 w-7 shrink-0 items-center justify-center rounded-md text-slate-500 hover:bg-slate-200/70 dark:text-slate-400 dark:hover:bg-slate-700/70'
const notebookName = (title: string) => (title.trim() ? title : 'Notebook')

export default function PageList({ context }: { context: PanelContext }) {
  const { notebookId, compact, refreshKey } = context
  const [notebook, setNotebook] = useState<Note | null>(null)
  const [pages, setPages] = useState<NoteSummary[]>([])
  const [error, setError] = useState('')
  const [expanded, setExpanded] = useState(getFolderPanel)
  const [editing, setEditing] = useState(false)
  const windowWidth = useWindowWidth()
  const { width, edge } = usePanelWidth(getFolderPanelWidth, setFolderPanelWidth, (stored) => listWidth(stored, compact, windowWidth))
  const serial = useRef(0)

  const load = useCallback(() => {
    if (!notebookId) return
    const current = ++serial.current
    Promise.all([backend.getNote(notebookId), backend.listFolderPages(notebookId)])
      .then(([book, list]) => {
        if (current !== serial.current) return
        setNotebook(book)
        setPages(list)
        setError('')
      })
      .catch((e: unknown) => current === serial.current && setError(errorText(e)))
  }, [notebookId])

  useEffect(load, [load, refreshKey])
  useEffect(() => () => void ++serial.current, [])

  const expand = (on: boolean) => {
    setExpanded(on)
    setFolderPanel(on)
  }
  const title = notebookName(notebook?.title ?? '')
  const newPageButton = (
    <button type="button" className={iconButton} onClick={context.newPage} title={tooltip('New page in this notebook', 'Ctrl+N')} aria-label="New page in this notebook">
      <PlusIcon className="h-4 w-4" />
    </button>
  )

  if (!expanded) {
    return (
      <aside className="no-print flex w-10 shrink-0 flex-col items-center gap-1 border-r border-slate-200 py-2 dark:border-slate-800" data-testid="page-list-strip">
        <button type="button" className={iconButton} onClick={() => expand(true)} title={`Show the pages in "${title}"`} aria-label={`Show the pages in "${title}"`}>
          <NotebookIcon className="h-4 w-4 text-violet-600 dark:text-violet-400" />
        </button>
        {newPageButton}
      </aside>
    )
  }

  const clamp = (w: number) => Math.min(Math.max(MIN_LIST_WIDTH, Math.floor(windowWidth / 4)), Math.max(MIN_LIST_WIDTH, Math.round(w)))

  return (
    <aside className="no-print relative flex shrink-0 flex-col border-r border-slate-200 bg-slate-50/60 dark:border-slate-800 dark:bg-slate-900/40" style={{ width }} data-testid="page-list">
      <div className="flex items-start gap-1.5 border-b border-slate-200 px-2 py-2 dark:border-slate-800">
        <NotebookIcon className="mt-1 h-4 w-4 shrink-0 text-violet-600 dark:text-violet-400" />
        <div className="min-w-0 flex-1">
          <div className="truncate text-sm font-semibold" data-testid="page-list-title" title={title}>
            {title}
          </div>
          {notebook?.subject.trim() && <div className="truncate text-xs text-slate-500 dark:text-slate-400">{notebook.subject}</div>}
        </div>
        <button type="button" className={iconButton} onClick={() => setEditing(true)} disabled={!notebook} title="Rename notebook / change its subject" aria-label="Rename notebook / change its subject">
          <PencilIcon className="h-3.5 w-3.5" />
        </button>
        {newPageButton}
        <button type="button" className={iconButton} onClick={() => expand(false)} title="Collapse the page list" aria-label="Collapse the page list">
          «
        </button>
      </div>
      {error && (
        <p role="alert" className="border-b border-red-200 bg-red-50 px-2 py-1.5 text-xs text-red-700 dark:border-red-900 dark:bg-red-950/60 dark:text-red-300">
          {error}
        </p>
      )}
      <PageRows context={context} pages={pages} setPages={setPages} reload={load} />
      <PanelEdge
        side="right"
        width={width}
        clamp={clamp}
        {...edge}
        title="Drag to resize (up to 25% of the window) · double-click to reset"
      />
      {editing && notebook && (
        <NotebookDialog
          initialTitle={notebook.title}
          initialSubject={notebook.subject}
          onClose={() => setEditing(false)}
          onSubmit={async (name, subject) => {
            const saved = await saveNotebook(notebook.id, name, subject, notebook.favorite)
            setNotebook({ ...notebook, ...saved })
            setEditing(false)
            context.refresh()
          }}
        />
      )}
    </aside>
  )
}

interface RowsProps {
  context: PanelContext
  pages: NoteSummary[]
  setPages: (pages: NoteSummary[]) => void
  reload: () => void
}

function PageRows({ context, pages, setPages, reload }: RowsProps) {
  const { pageId, notebookId, reportError } = context
  const [renaming, setRenaming] = useState<{ id: string; text: string } | null>(null)
  const [menu, setMenu] = useState<{ page: NoteSummary; x: number; y: number } | null>(null)
  const [drag, setDrag] = useState<string | null>(null)
  const [hint, setHint] = useState<{ id: string; after: boolean } | null>(null)
  const openTimer = useRef<number | undefined>(undefined)
  // The name being typed, read once by whichever ends the renaming first (Enter or leaving).
  const pendingName = useRef<{ id: string; text: string } | null>(null)
  pendingName.current = renaming

  useEffect(() => () => window.clearTimeout(openTimer.current), [])
  useEscapeCloses(menu !== null, () => setMenu(null))
  useEffect(() => {
    if (!menu) return
    const close = () => setMenu(null)
    const outside = (event: MouseEvent) => {
      if (!(event.target as Element | null)?.closest?.('[data-page-menu]')) close()
    }
    window.addEventListener('mousedown', outside)
    window.addEventListener('resize', close)
    window.addEventListener('scroll', close, true)
    return () => {
      window.removeEventListener('mousedown', outside)
      window.removeEventListener('resize', close)
      window.removeEventListener('scroll', close, true)
    }
  }, [menu])

  const shownTitle = (page: NoteSummary) => pageTitle(page.id === pageId ? context.title : page.title)

  const click = (page: NoteSummary) => {
    if (page.id === pageId) return
    window.clearTimeout(openTimer.current)
    openTimer.current = window.setTimeout(() => context.openPage(page.id, notebookId), OPEN_DELAY_MS)
  }

  const startRename = (page: NoteSummary) => {
    window.clearTimeout(openTimer.current)
    setMenu(null)
    const current = page.id === pageId ? context.title : page.title
    setRenaming({ id: page.id, text: current.trim() ? current : '' })
  }

  const commitRename = async () => {
    const typed = pendingName.current
    pendingName.current = null
    if (!typed) return
    const page = pages.find((p) => p.id === typed.id)
    const name = typed.text.trim()
    setRenaming(null)
    if (!page || !name) return
    if (page.id === pageId) {
      if (name !== context.title.trim()) context.renameOpenPage(name)
      return
    }
    if (name === page.title.trim()) return
    try {
      await backend.renameNote(page.id, name)
      context.refresh()
    } catch (error) {
      reportError(error)
    }
  }

  const togglePin = async (page: NoteSummary) => {
    setMenu(null)
    try {
      await backend.setPinned(page.id, !page.pinned)
      context.refresh()
    } catch (error) {
      reportError(error)
    }
  }

  const remove = async (page: NoteSummary) => {
    setMenu(null)
    if (page.id === pageId) {
      context.deleteOpenPage()
      return
    }
    const ok = await confirmDialog({
      title: 'Delete this page?',
      message: 'You can restore it from the Recycle Bin (Settings → Storage).',
      confirmLabel: 'Delete',
      danger: true,
    })
    if (!ok) return
    try {
      await backend.deleteNote(page.id)
    } catch (error) {
      reportError(error)
    }
    context.refresh()
  }

  // ---- reordering ----

  const dragged = pages.find((p) => p.id === drag)
  const onDragOver = (event: DragEvent, page: NoteSummary) => {
    if (!dragged || dragged.pinned !== page.pinned || dragged.id === page.id) {
      setHint(null)
      return
    }
    event.preventDefault()
    event.dataTransfer.dropEffect = 'move'
    const box = event.currentTarget.getBoundingClientRect()
    const after = event.clientY > box.top + box.height / 2
    if (hint?.id !== page.id || hint.after !== after) setHint({ id: page.id, after })
  }
  const onDrop = (event: DragEvent, page: NoteSummary) => {
    event.preventDefault()
    const after = hint?.id === page.id ? hint.after : false
    setHint(null)
    setDrag(null)
    if (!drag || !notebookId) return
    const ids = droppedOrder(pages, drag, page.id, after)
    if (!ids) return
    const byId = new Map(pages.map((p) => [p.id, p]))
    setPages(ids.map((id) => byId.get(id)!))
    backend.setPageOrder(notebookId, ids).catch((error: unknown) => {
      reportError(error)
      reload()
    })
  }

  const onRenameKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return
    if (event.key === 'Enter') {
      event.preventDefault()
      void commitRename()
    } else if (event.key === 'Escape') {
      // Only the field answers; the page stays open.
      event.preventDefault()
      event.stopPropagation()
      pendingName.current = null
      setRenaming(null)
    }
  }

  return (
    <div className="min-h-0 flex-1 overflow-y-auto py-1" role="list" aria-label="Pages of this notebook">
      {pages.map((page) => {
        const open = page.id === pageId
        const line = hint?.id === page.id ? (hint.after ? 'border-b-accent-500' : 'border-t-accent-500') : 'border-y-transparent'
        return (
          <div
            key={page.id}
            role="listitem"
            data-testid="page-row"
            data-page-id={page.id}
            draggable={!renaming}
            onDragStart={(event) => {
              setDrag(page.id)
              event.dataTransfer.effectAllowed = 'move'
              event.dataTransfer.setData('text/plain', page.id)
            }}
            onDragEnd={() => {
              setDrag(null)
              setHint(null)
            }}
            onDragOver={(event) => onDragOver(event, page)}
            onDragLeave={() => hint?.id === page.id && setHint(null)}
            onDrop={(event) => onDrop(event, page)}
            className={`group relative mx-1 flex items-center gap-1 rounded-md border-y-2 px-1.5 ${line} ${
              open ? 'bg-accent-100 text-accent-800 dark:bg-slate-700 dark:text-white' : 'hover:bg-slate-200/60 dark:hover:bg-slate-800'
            } ${drag === page.id ? 'opacity-50' : ''}`}
          >
            {renaming?.id === page.id ? (
              <input
                autoFocus
                value={renaming.text}
                onChange={(event) => setRenaming({ id: page.id, text: cleanName(event.target.value) })}
                onFocus={(event) => event.currentTarget.select()}
                onKeyDown={onRenameKey}
                onBlur={() => void commitRename()}
                aria-label="Page name"
                className="my-0.5 w-full min-w-0 rounded border border-accent-400 bg-white px-1 py-0.5 text-sm outline-none dark:bg-slate-900"
              />
            ) : (
              <button
                type="button"
                onClick={() => click(page)}
                onDoubleClick={() => startRename(page)}
                aria-current={open ? 'page' : undefined}
                className="min-w-0 flex-1 truncate py-1 text-left text-sm"
                title={shownTitle(page)}
              >
                {shownTitle(page)}
              </button>
            )}
            {page.pinned && <PinIcon filled className="h-3.5 w-3.5 shrink-0 text-amber-500" aria-label="Pinned" />}
            <button
              type="button"
              aria-label="More actions"
              title="More actions"
              onClick={(event) => {
                const box = event.currentTarget.getBoundingClientRect()
                setMenu(menu?.page.id === page.id ? null : { page, x: box.right, y: box.bottom })
              }}
              className="shrink-0 rounded px-1 text-slate-500 opacity-0 group-hover:opacity-100 hover:bg-slate-300/60 focus:opacity-100 dark:text-slate-400 dark:hover:bg-slate-600/60"
            >
              ⋯
            </button>
          </div>
        )
      })}
      {pageId === null && (
        <div className="mx-1 truncate rounded-md bg-accent-100 px-1.5 py-1 text-sm text-accent-800 dark:bg-slate-700 dark:text-white" data-testid="page-row-unsaved" aria-current="page">
          {pageTitle(context.title)}
        </div>
      )}
      {menu && (
        <div
          data-page-menu
          role="menu"
          className="fixed z-50 w-36 rounded-lg border border-slate-200 bg-white py-1 text-sm shadow-xl dark:border-slate-700 dark:bg-slate-800"
          style={{ left: Math.min(menu.x - 144, window.innerWidth - 152), top: menu.y + 2 }}
        >
          <MenuItem label="Rename" onClick={() => startRename(menu.page)} />
          <MenuItem label={menu.page.pinned ? 'Unpin' : 'Pin'} onClick={() => void togglePin(menu.page)} />
          <MenuItem label="Delete" danger onClick={() => void remove(menu.page)} />
        </div>
      )}
    </div>
  )
}

function MenuItem({ label, onClick, danger }: { label: string; onClick: () => void; danger?: boolean }) {
  return (
    <button
      type="button"
      role="menuitem"
      onClick={onClick}
      className={`block w-full px-3 py-1.5 text-left hover:bg-slate-100 dark:hover:bg-slate-700 ${danger ? 'text-red-600 dark:text-red-400' : ''}`}
    >
      {label}
    </button>
  )
}
