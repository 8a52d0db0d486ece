import { Suspense, lazy, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent as ReactKeyboardEvent, type MouseEvent } from 'react'
import { IMPORT_ACCEPT, isPdfFile } from '../import/entry'
import { backend } from '../shell/backend'
import { EXPORT_FORMATS, type ExportFormat } from '../shell/catalogues'
import { confirmDialog } from '../shell/dialogs'
import { errorText } from '../shell/format'
import { hasCtrl, tooltip } from '../shell/keys'
import { modalOpen } from '../shell/modalStack'
import { PrefKey, readBool, readGroupSelection, readHomeView } from '../shell/prefs'
import { setHomeFolders, setHomeSubject, setHomeTag, setHomeTextSearch, setHomeView, usePref } from '../shell/preferences'
import type { PageReveal } from '../shell/routes'
import type { HomeScreenProps } from '../shell/screens'
import { parseSearchQuery } from '../shell/searchQuery'
import { useIsDark } from '../shell/theme'
import { GraphIcon, openGraphView } from '../graph/entry'
import { NOTES_CHANGED_EVENT } from '../settings/recycleBinEntry'
import { SettingsButton } from '../settings/SettingsButton'
import type { NoteSummary, TextHit } from '../shell/types'
import { filterHits, hitLimit, moveActive, searchesText } from '../textSearch/hits'
import { matchedWords } from '../textSearch/snippet'
import { Card } from './Card'
import { CARD_HEIGHT, CardGrid, cardTop, columnsFor } from './CardGrid'
import { ExportCard, type ExportState } from './ExportCard'
import {
  deleteManyText,
  deleteOneText,
  deriveHome,
  deriveListing,
  exportNotice,
  favoriteChanges,
  groupTooltip,
  isNotebook,
  menuPosition,
  nextView,
  plural,
  viewButtonLabel,
  weightOf,
  type Group,
} from './homeModel'
import { ActionMenu, type MenuAction } from './Menus'
import { NotebookDialog, saveNotebook } from './NotebookDialog'
import { FolderIcon, GridIcon, RefreshIcon, TagIcon } from './icons'
import './home.css'

const PdfImportDialog = lazy(() => import('../import/PdfImportDialog'))
const TextSearchResults = lazy(() => import('../textSearch/TextSearchResults'))

const PDF_CHOICES = {
  editable:
    'Edit the text like any page — headings, paragraphs, lists and bold/italic are rebuilt, images are kept as they look. Scanned pages are read with OCR.',
  images: "Screenshots of each page — looks identical to the original, but the content isn't editable or searchable.",
}

const SEARCH_DELAY_MS = 200
const TEXT_RESULTS_ID = 'text-search-results'
const NOTICE_MS = 4000

interface Data {
  notes: NoteSummary[]
  results: NoteSummary[]
  /** Pages found by their text, while the query searches text; null otherwise. */
  hits: TextHit[] | null
  searching: boolean
}

/** Where the grid was when a card was opened, for the next visit. */
interface LastVisit {
  scrollTop: number
  id: string
  updatedAt: string
}
let lastVisit: LastVisit | null = null

/** The text search a page was opened from: coming back shows the same hits, that page's row active. */
let lastTextSearch: { query: string; hitId: string } | null = null

function isTypingTarget(element: Element | null): boolean {
  if (!element) return false
  const tag = element.tagName
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || (element as HTMLElement).isContentEditable
}

const isPrintableKey = (key: string) => [...key].length === 1

export function HomeScreen({ openPage, openNotebook, newNote, newNotebook, importDocument, importPdf, refreshToken = 0 }: HomeScreenProps) {
  const dark = useIsDark()
  const view = readHomeView(usePref(PrefKey.homeView))
  const subject = readGroupSelection(usePref(PrefKey.homeSubject))
  const tag = readGroupSelection(usePref(PrefKey.homeTag))
  const notebooksMode = readBool(usePref(PrefKey.homeFolders), false)
  const textMode = readBool(usePref(PrefKey.homeTextSearch), false)
  const textModeRef = useRef(textMode)
  textModeRef.current = textMode

  const [returnedFrom] = useState(() => {
    const search = lastTextSearch
    lastTextSearch = null
    return search
  })
  const [query, setQuery] = useState(returnedFrom?.query ?? '')
  const returnToHit = useRef(returnedFrom?.hitId ?? null)
  const [data, setData] = useState<Data>({ notes: [], results: [], hits: null, searching: false })
  const [activeHit, setActiveHit] = useState(0)
  const [loaded, setLoaded] = useState(false)
  const [loading, setLoading] = useState(false)
  const [error, setError] = useState<string | null>(null)
  const [cardMenu, setCardMenu] = useState<{ id: string; x: number; y: number } | null>(null)
  const [selected, setSelected] = useState<string[]>([])
  const [contextMenu, setContextMenu] = useState<{ x: number; y: number } | null>(null)
  const [notice, setNotice] = useState('')
  const [exportState, setExportState] = useState<ExportState | null>(null)
  const [editing, setEditing] = useState<NoteSummary | null>(null)
  const [pdfFile, setPdfFile] = useState<File | null>(null)
  const [wide, setWide] = useState(true)

  const scrollRef = useRef<HTMLDivElement>(null)
  const importInput = useRef<HTMLInputElement>(null)
  const searchRef = useRef<HTMLInputElement>(null)
  const queryRef = useRef(query)
  queryRef.current = query
  const requestRef = useRef(0)
  const noticeTimer = useRef<number | undefined>(undefined)

  // ---- Refreshing ----

  // The full listing is kept between keystrokes: typing asks only "search_notes", and the
  // listing is fetched again only when notes may have changed (every other refresh). A
  // listing asked for but not yet stored counts as missing, so a search typed meanwhile
  // fetches it too.
  const listingRef = useRef<NoteSummary[] | null>(null)
  const refresh = useCallback((text: string = queryRef.current, notesChanged = true): Promise<void> => {
    const serial = ++requestRef.current
    const parsed = parseSearchQuery(text)
    const searching = parsed.text !== '' || parsed.tags.length > 0 || parsed.subjects.length > 0
    const inText = searchesText(textModeRef.current, parsed)
    if (notesChanged) listingRef.current = null
    const kept = listingRef.current
    setLoading(true)
    return Promise.all([
      kept ?? backend.listNotes(),
      searching && !inText ? backend.searchNotes(parsed.text, parsed.tags, parsed.subjects) : null,
      inText ? backend.searchText(parsed.text, hitLimit(parsed)) : null,
    ])
      .then(([notes, found, hits]) => {
        if (serial !== requestRef.current) return
        listingRef.current = notes
        setData({ notes, results: found ?? notes, hits: hits && filterHits(hits, parsed), searching })
        setLoaded(true)
        setError(null)
      })
      .catch((e: unknown) => {
        if (serial === requestRef.current) setError(errorText(e))
      })
      .finally(() => {
        if (serial === requestRef.current) setLoading(false)
      })
  }, [])

  const firstQuery = useRef(true)
  useEffect(() => {
    if (firstQuery.current) {
      firstQuery.current = false
      void refresh(query)
      return
    }
    const timer = window.setTimeout(() => void refresh(query, false), SEARCH_DELAY_MS)
    return () => window.clearTimeout(timer)
  }, [query, refresh])

  const firstToken = useRef(refreshToken)
  useEffect(() => {
    if (refreshToken !== firstToken.current) void refresh()
  }, [refreshToken, refresh])

  // The Recycle Bin restored or deleted something.
  useEffect(() => {
    const onChanged = () => void refresh()
    window.addEventListener(NOTES_CHANGED_EVENT, onChanged)
    return () => window.removeEventListener(NOTES_CHANGED_EVENT, onChanged)
  }, [refresh])

  // Switching between searching titles and searching text asks again at once.
  const firstTextMode = useRef(textMode)
  useEffect(() => {
    if (textMode === firstTextMode.current) return
    firstTextMode.current = textMode
    void refresh(queryRef.current, false)
  }, [textMode, refresh])

  // New hits start with the first one active, so that Enter opens the best match; hits read
  // again after a change elsewhere keep the row that was active.
  const activeHitId = useRef<string | null>(null)
  activeHitId.current = data.hits?.[activeHit]?.id ?? null
  const queryEdited = useRef(false)
  useEffect(() => {
    queryEdited.current = true
  }, [query, textMode])
  useEffect(() => {
    const wanted = returnToHit.current ?? (queryEdited.current ? null : activeHitId.current)
    const kept = wanted === null ? -1 : (data.hits?.findIndex((hit) => hit.id === wanted) ?? -1)
    queryEdited.current = false
    if (data.hits) returnToHit.current = null
    setActiveHit(kept >= 0 ? kept : 0)
  }, [data.hits])

  // Back from a page opened from the hits, the keys go on where they were.
  useEffect(() => {
    if (returnedFrom) searchRef.current?.focus()
  }, [returnedFrom])

  // A late answer of a screen that is gone is dropped.
  useEffect(() => () => void requestRef.current++, [])

  const listing = useMemo(() => deriveListing(data.notes), [data.notes])
  const derived = useMemo(
    () => deriveHome({ ...data, notebooksMode, view, subject, tag }, listing),
    [data, listing, notebooksMode, view, subject, tag],
  )
  const { notebooks, pageCounts, shown } = derived
  const noteById = useMemo(() => new Map(data.notes.map((n) => [n.id, n])), [data.notes])
  const selectedNotes = useMemo(
    () => selected.map((id) => noteById.get(id)).filter((n): n is NoteSummary => n !== undefined),
    [selected, noteById],
  )
  const inGroupList = (derived.view === 'subjects' && subject === null) || (derived.view === 'tags' && tag === null)

  // ---- Notices and exports ----

  const showNotice = (text: string) => {
    setNotice(text)
    window.clearTimeout(noticeTimer.current)
    noticeTimer.current = window.setTimeout(() => setNotice(''), NOTICE_MS)
  }
  useEffect(() => () => window.clearTimeout(noticeTimer.current), [])

  const runExport = async (cards: NoteSummary[], format: ExportFormat) => {
    const label = EXPORT_FORMATS.find((f) => f.id === format)?.label ?? format
    setExportState({ label, done: 0, total: 0 })
    try {
      const { exportFromHome } = await import('./homeExporter')
      const outcome = await exportFromHome(cards, format, (done, total) => setExportState({ label, done, total }))
      showNotice(exportNotice(outcome, label))
    } catch (e) {
      showNotice(`Export failed: ${errorText(e)}`)
    } finally {
      setExportState(null)
    }
  }

  // ---- Favourites and deleting ----

  const toggleFavorite = (note: NoteSummary) => {
    backend
      .setFavorite(note.id, !note.favorite)
      .then(() => refresh())
      .catch((e: unknown) => setError(errorText(e)))
  }

  const favoriteSelection = async (notes: NoteSummary[]) => {
    try {
      for (const change of favoriteChanges(notes)) await backend.setFavorite(change.id, change.favorite)
      await refresh()
    } catch (e) {
      setError(errorText(e))
    }
  }

  const deleteOne = async (note: NoteSummary): Promise<boolean> => {
    const text = deleteOneText(note, pageCounts)
    if (!(await confirmDialog({ ...text, confirmLabel: 'Delete', danger: true }))) return false
    try {
      await backend.deleteNote(note.id)
      await refresh()
    } catch (e) {
      setError(errorText(e))
    }
    return true
  }

  const deleteSelection = async (notes: NoteSummary[]) => {
    if (notes.length === 0) return
    if (notes.length === 1) {
      if (await deleteOne(notes[0])) setSelected([])
      return
    }
    const text = deleteManyText(notes, pageCounts)
    if (!(await confirmDialog({ ...text, confirmLabel: 'Delete', danger: true }))) return
    let failure: string | null = null
    for (const note of notes) {
      try {
        await backend.deleteNote(note.id)
      } catch (e) {
        failure = errorText(e)
        break
      }
    }
    setSelected([])
    await refresh()
    if (failure !== null) setError(failure)
  }

  // ---- Importing ----

  const onImportChosen = (file: File | undefined) => {
    if (!file) return
    if (isPdfFile(file.name)) setPdfFile(file)
    else importDocument(file)
  }

  // ---- Views and modes ----

  const cycleView = useCallback(() => {
    setHomeView(nextView(view, notebooksMode))
    setHomeSubject(null)
    setHomeTag(null)
  }, [view, notebooksMode])

  const toggleNotebooksMode = useCallback(() => setHomeFolders(!notebooksMode), [notebooksMode])

  const openGraph = useCallback(
    () =>
      openGraphView({
        mode: 'global',
        onOpen: (note) => (note.kind === 'folder' ? openNotebook(note.id) : openPage(note.id, note.folder || null)),
      }),
    [openNotebook, openPage],
  )

  // ---- Opening and coming back ----

  const openCard = (note: NoteSummary) => {
    lastVisit = { scrollTop: scrollRef.current?.scrollTop ?? 0, id: note.id, updatedAt: note.updatedAt }
    if (isNotebook(note)) openNotebook(note.id)
    else openPage(note.id, note.folder || null)
  }

  const openHit = (hit: TextHit) => {
    if (hit.kind === 'folder') {
      openNotebook(hit.id)
      return
    }
    const reveal: PageReveal = { query: parseSearchQuery(queryRef.current).text, words: matchedWords(hit.snippet) }
    lastTextSearch = { query: queryRef.current, hitId: hit.id }
    openPage(hit.id, hit.folder || null, reveal)
  }

  const hits = data.hits
  const onSearchKey = (event: ReactKeyboardEvent<HTMLInputElement>) => {
    if (!hits || event.nativeEvent.isComposing) return
    if (event.key === 'Enter') {
      const hit = hits[activeHit]
      if (!hit) return
      event.preventDefault()
      openHit(hit)
      return
    }
    const next = moveActive(event.key, activeHit, hits.length)
    if (next === null) return
    event.preventDefault()
    setActiveHit(next)
  }

  // Back from a page: the grid where it was, and the card just edited in the middle when it changed or is out of sight.
  const restored = useRef(false)
  useLayoutEffect(() => {
    if (!loaded || restored.current) return
    restored.current = true
    const visit = lastVisit
    const scroller = scrollRef.current
    lastVisit = null
    if (!visit || !scroller) return
    scroller.scrollTop = visit.scrollTop
    const grid = scroller.querySelector<HTMLElement>('[data-testid="note-list"]')
    const index = shown.findIndex((n) => n.id === visit.id)
    if (!grid || index < 0) return
    const top = grid.offsetTop + cardTop(index, columnsFor(grid.clientWidth))
    const outside = top < scroller.scrollTop || top + CARD_HEIGHT > scroller.scrollTop + scroller.clientHeight
    if (shown[index].updatedAt !== visit.updatedAt || outside) {
      scroller.scrollTop = top + CARD_HEIGHT / 2 - scroller.clientHeight / 2
    }
  }, [loaded, shown])

  // ---- Selection and menus ----

  const onCardClick = (note: NoteSummary, event: MouseEvent) => {
    if (event.shiftKey || hasCtrl(event)) {
      setSelected((list) => (list.includes(note.id) ? list.filter((id) => id !== note.id) : [...list, note.id]))
      return
    }
    openCard(note)
  }

  const onCardContextMenu = (note: NoteSummary, event: MouseEvent) => {
    event.preventDefault()
    setCardMenu(null)
    if (!selected.includes(note.id)) setSelected([note.id])
    setContextMenu(menuPosition(event.clientX, event.clientY, window.innerWidth, window.innerHeight))
  }

  const onMore = (note: NoteSummary, event: MouseEvent) => {
    event.stopPropagation()
    setContextMenu(null)
    const box = (event.currentTarget as HTMLElement).getBoundingClientRect()
    setCardMenu((open) =>
      open?.id === note.id ? null : { id: note.id, ...menuPosition(box.right - 180, box.bottom + 4, window.innerWidth, window.innerHeight) },
    )
  }

  // Cards get the same three functions on every render (they call the latest handlers), so a
  // card re-renders only when what it shows changes.
  const cardHandlers = useRef({ onCardClick, onCardContextMenu, onMore })
  cardHandlers.current = { onCardClick, onCardContextMenu, onMore }
  const cardCallbacks = useMemo(
    () => ({
      onClick: (note: NoteSummary, event: MouseEvent) => cardHandlers.current.onCardClick(note, event),
      onContextMenu: (note: NoteSummary, event: MouseEvent) => cardHandlers.current.onCardContextMenu(note, event),
      onMore: (note: NoteSummary, event: MouseEvent) => cardHandlers.current.onMore(note, event),
    }),
    [],
  )
  const selectedSet = useMemo(() => new Set(selected), [selected])

  // A click anywhere closes the menus.
  useEffect(() => {
    const close = () => {
      setCardMenu(null)
      setContextMenu(null)
    }
    window.addEventListener('click', close)
    return () => window.removeEventListener('click', close)
  }, [])

  useEffect(() => {
    const onResize = () => setWide(window.innerWidth > window.screen.width / 2 + 40)
    onResize()
    window.addEventListener('resize', onResize)
    return () => window.removeEventListener('resize', onResize)
  }, [])

  // ---- Keys ----

  const keyState = useRef({ contextMenu, cardMenu, selected, subject, tag, view: derived.view, cycleView, toggleNotebooksMode, openGraph })
  keyState.current = { contextMenu, cardMenu, selected, subject, tag, view: derived.view, cycleView, toggleNotebooksMode, openGraph }

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return
      const s = keyState.current
      if (event.key === 'Escape') {
        if (s.contextMenu || s.cardMenu) {
          setContextMenu(null)
          setCardMenu(null)
        } else if (s.selected.length > 0) setSelected([])
        else if (s.view === 'subjects' && s.subject !== null) setHomeSubject(null)
        else if (s.view === 'tags' && s.tag !== null) setHomeTag(null)
        else if (queryRef.current !== '') setQuery('')
        else return
        event.preventDefault()
        return
      }
      if (hasCtrl(event) && !event.shiftKey && !event.altKey && event.key.toLowerCase() === 'g') {
        if (modalOpen()) return
        event.preventDefault()
        s.openGraph()
        return
      }
      if (hasCtrl(event) && event.shiftKey && !event.altKey) {
        if (modalOpen()) return
        const key = event.key.toLowerCase()
        if (key === 'f') {
          event.preventDefault()
          s.cycleView()
        } else if (key === 'd') {
          event.preventDefault()
          s.toggleNotebooksMode()
        }
        return
      }
      if (event.ctrlKey || event.metaKey || event.altKey || !isPrintableKey(event.key)) return
      if (isTypingTarget(document.activeElement)) return
      event.preventDefault()
      setQuery((q) => q + event.key)
      searchRef.current?.focus()
    }
    window.addEventListener('keydown', onKey)
    return () => window.removeEventListener('keydown', onKey)
  }, [])

  // ---- Pieces ----

  const downloadAction = (cards: () => NoteSummary[]): MenuAction => ({
    label: 'Download',
    download: (format) => void runExport(cards(), format),
  })

  const cardMenuNote = cardMenu ? noteById.get(cardMenu.id) : undefined
  const cardMenuActions: MenuAction[] = cardMenuNote
    ? [
        { label: cardMenuNote.favorite ? 'Unfavorite' : 'Favorite', onSelect: () => toggleFavorite(cardMenuNote) },
        ...(isNotebook(cardMenuNote) ? [{ label: 'Edit notebook', onSelect: () => setEditing(cardMenuNote) }] : []),
        downloadAction(() => [cardMenuNote]),
        { label: 'Delete', danger: true, onSelect: () => void deleteOne(cardMenuNote) },
      ]
    : []

  const allFavorite = selectedNotes.length > 0 && selectedNotes.every((n) => n.favorite)
  const contextActions: MenuAction[] = [
    { label: allFavorite ? 'Unfavorite' : 'Favorite', onSelect: () => void favoriteSelection(selectedNotes) },
    downloadAction(() => selectedNotes),
    {
      label: selectedNotes.length > 1 ? `Delete ${selectedNotes.length}` : 'Delete',
      danger: true,
      onSelect: () => void deleteSelection(selectedNotes),
    },
  ]

  const parsed = parseSearchQuery(query)
  const groupKind = derived.view === 'subjects' ? 'subject' : 'tag'
  const openGroupName = derived.view === 'subjects' ? subject : derived.view === 'tags' ? tag : null
  const groups = derived.view === 'subjects' ? derived.subjectGroups : derived.tagGroups
  const emptyText = data.searching
    ? notebooksMode
      ? 'No notebooks match your search.'
      : 'No notes match your search.'
    : notebooksMode
      ? 'No notebooks yet — create your first one (Ctrl+N).'
      : 'No notes yet — create your first one.'

  const counts = useMemo(
    () => ({
      pageTotal: data.notes.length - notebooks.size,
      visibleWeight: shown.reduce((sum, n) => sum + weightOf(n, pageCounts), 0),
      visibleNotebooks: shown.filter(isNotebook).length,
    }),
    [data.notes, notebooks, shown, pageCounts],
  )
  const { pageTotal, visibleWeight, visibleNotebooks } = counts
  const notebookTotal = notebooks.size

  const renderGroup = (group: Group) => {
    const Icon = groupKind === 'subject' ? FolderIcon : TagIcon
    const name = group.name || (groupKind === 'subject' ? 'No subject' : 'No tags')
    return (
      <button
        type="button"
        title={groupTooltip(groupKind, group)}
        onClick={() => (groupKind === 'subject' ? setHomeSubject(group.name) : setHomeTag(group.name))}
        className="fade-panel flex h-full w-full flex-col justify-between rounded-xl border px-4 py-3 text-left shadow-sm hover:ring-2 hover:ring-accent-300"
      >
        <Icon className={`h-8 w-8 ${group.name ? 'text-accent-600 dark:text-accent-400' : 'text-slate-400 dark:text-slate-500'}`} />
        <div>
          <div className="truncate font-medium">{groupKind === 'tag' && group.name ? `#${name}` : name}</div>
          <div className="text-xs text-slate-500 dark:text-slate-400">{plural(group.count, 'page')}</div>
        </div>
      </button>
    )
  }

  const groupHeader =
    openGroupName !== null ? (
      <div className="mb-4 flex items-center gap-3">
        <button
          type="button"
          title={`Back to ${groupKind}s (Esc)`}
          aria-label={`Back to ${groupKind}s (Esc)`}
          onClick={() => (groupKind === 'subject' ? setHomeSubject(null) : setHomeTag(null))}
          className="rounded-md border border-slate-300 px-2 py-1 text-sm hover:bg-slate-100 dark:border-slate-600 dark:hover:bg-slate-800"
        >
          ←
        </button>
        {groupKind === 'subject' ? (
          <FolderIcon className="h-5 w-5 text-accent-600 dark:text-accent-400" />
        ) : (
          <TagIcon className="h-5 w-5 text-accent-600 dark:text-accent-400" />
        )}
        <h2 className="text-lg font-semibold">
          {openGroupName || (groupKind === 'subject' ? 'No subject' : 'No tags')}
        </h2>
        {(() => {
          const count = groups.find((g) => g.name === openGroupName)?.count ?? 0
          return count > 0 ? <span className="text-sm text-slate-500 dark:text-slate-400">{plural(count, 'page')}</span> : null
        })()}
      </div>
    ) : null

  let body
  if (error) {
    body = (
      <div role="alert" className="rounded-md border border-red-200 bg-red-50 p-3 text-sm text-red-800 dark:border-red-900 dark:bg-red-950 dark:text-red-200">
        {error}
      </div>
    )
  } else if (!loaded) {
    body = <p className="mt-16 text-center text-sm text-slate-500 dark:text-slate-400">Loading…</p>
  } else if (hits) {
    body =
      hits.length === 0 ? (
        <p className="mt-16 text-center text-sm text-slate-500 dark:text-slate-400">No page contains these words.</p>
      ) : (
        <Suspense fallback={null}>
          <TextSearchResults hits={hits} active={activeHit} notebooks={notebooks} listId={TEXT_RESULTS_ID} onActive={setActiveHit} onOpen={openHit} />
        </Suspense>
      )
  } else if (inGroupList) {
    body =
      groups.length === 0 ? (
        <p className="mt-16 text-center text-sm text-slate-500 dark:text-slate-400">{emptyText}</p>
      ) : (
        <CardGrid items={groups} keyOf={(g) => `group:${g.name}`} render={renderGroup} scrollRef={scrollRef} testId="group-list" />
      )
  } else if (shown.length === 0) {
    body = (
      <>
        {groupHeader}
        <p className="mt-16 text-center text-sm text-slate-500 dark:text-slate-400">
          {openGroupName !== null
            ? groupKind === 'subject'
              ? 'No pages in this subject anymore.'
              : 'No pages with this tag anymore.'
            : emptyText}
        </p>
      </>
    )
  } else {
    body = (
      <>
        {groupHeader}
        <CardGrid
          items={shown}
          keyOf={(n) => n.id}
          scrollRef={scrollRef}
          testId="note-list"
          render={(note) => (
            <Card
              note={note}
              notebook={isNotebook(note) ? undefined : notebooks.get(note.folder)}
              pageCount={pageCounts.get(note.id) ?? 0}
              selected={selectedSet.has(note.id)}
              {...cardCallbacks}
            />
          )}
        />
      </>
    )
  }

  const modeTooltip = tooltip(notebooksMode ? 'Switch to Duzarer (pages)' : 'Switch to Kelnotebook (notebooks)', 'Ctrl+Shift+D')

  return (
    <div className="fade-bg flex h-full flex-col text-slate-900 dark:text-slate-100" data-testid="home">
      <header className="flex items-center gap-2 whitespace-nowrap border-b border-slate-200/70 px-3 py-3 sm:gap-3 sm:px-6 dark:border-slate-800/70">
        <img
          src={dark ? '/img/DuzArer-dark.svg' : '/img/DuzArer.svg'}
          alt=""
          className="hidden h-8 w-8 shrink-0 sm:block"
          onError={(event) => (event.currentTarget.style.visibility = 'hidden')}
        />
        <h1 className="text-xl font-semibold tracking-tight">
          <button type="button" title={modeTooltip} onClick={toggleNotebooksMode} className="rounded-md px-1 hover:bg-slate-100 dark:hover:bg-slate-800">
            {notebooksMode ? (
              <>
                Kel<span className="text-violet-600 dark:text-violet-400">notebook</span>
              </>
            ) : (
              <>
                Duz<span className="text-blue-600 dark:text-blue-400">arer</span>
              </>
            )}
          </button>
        </h1>
        <button
          type="button"
          title={tooltip(viewButtonLabel(view, notebooksMode), 'Ctrl+Shift+F')}
          aria-label={viewButtonLabel(view, notebooksMode)}
          onClick={cycleView}
          className="flex items-center gap-1.5 rounded-md border border-slate-300 px-2 py-1 text-xs text-slate-600 hover:bg-slate-100 dark:border-slate-600 dark:text-slate-300 dark:hover:bg-slate-800"
          data-testid="view-button"
        >
          {derived.view === 'notes' ? <GridIcon className="h-4 w-4" /> : derived.view === 'subjects' ? <FolderIcon className="h-4 w-4" /> : <TagIcon className="h-4 w-4" />}
          {derived.view === 'notes' ? 'All' : derived.view === 'subjects' ? 'Subjects' : 'Tags'}
        </button>
        <div className="ml-auto flex items-center gap-2 sm:gap-3">
          <button
            type="button"
            title={tooltip('Graph view — how your pages and notebooks link together', 'Ctrl+G')}
            onClick={openGraph}
            className="flex items-center gap-1.5 rounded-md border border-slate-300 px-2.5 py-1.5 text-sm text-slate-600 hover:bg-slate-100 dark:border-slate-600 dark:text-slate-300 dark:hover:bg-slate-800"
            data-testid="graph-button"
          >
            <GraphIcon />
            {/* A narrow window keeps the icon; the tooltip still names the view. */}
            <span className="hidden sm:inline">Graph view</span>
          </button>
          <SettingsButton
            withShortcut
            className="flex h-8 w-8 items-center justify-center rounded-md border border-slate-300 text-slate-600 hover:bg-slate-100 dark:border-slate-600 dark:text-slate-300 dark:hover:bg-slate-800"
          />
          <button
            type="button"
            title="Import a file as a new page — PDF, Word (.docx/.doc), PowerPoint (.pptx/.ppt), Markdown, CSV, Excel (.xlsx) or text"
            onClick={() => importInput.current?.click()}
            className="rounded-md border border-slate-300 px-3 py-1.5 text-sm text-slate-700 hover:bg-slate-100 dark:border-slate-600 dark:text-slate-200 dark:hover:bg-slate-800"
          >
            Import
          </button>
          <input
            ref={importInput}
            type="file"
            accept={IMPORT_ACCEPT}
            className="hidden"
            data-testid="import-input"
            onChange={(event) => {
              onImportChosen(event.target.files?.[0])
              // The same file can be chosen again.
              event.target.value = ''
            }}
          />
          <button
            type="button"
            title={tooltip(notebooksMode ? 'New notebook' : 'New note', 'Ctrl+N')}
            onClick={notebooksMode ? newNotebook : newNote}
            className={`rounded-md px-3 py-1.5 text-sm font-medium text-white ${
              notebooksMode ? 'bg-violet-600 hover:bg-violet-700' : 'bg-accent-600 hover:bg-accent-700'
            }`}
          >
            {notebooksMode ? 'New NB' : 'New note'}
          </button>
        </div>
      </header>
      <div className="px-3 pt-4 sm:px-6">
        <div className="fade-panel flex items-center rounded-lg border focus-within:ring-2 focus-within:ring-accent-300">
          <input
            ref={searchRef}
            type="search"
            aria-label="Search"
            value={query}
            onChange={(event) => setQuery(event.target.value)}
            onKeyDown={onSearchKey}
            placeholder="Search…  text, then #tag and $subject filters (any order, partial OK)"
            className="min-w-0 flex-1 bg-transparent px-3 py-2 text-sm outline-none"
            role={hits ? 'combobox' : undefined}
            aria-expanded={hits ? hits.length > 0 : undefined}
            aria-controls={hits ? TEXT_RESULTS_ID : undefined}
            aria-activedescendant={hits && hits.length > 0 ? `${TEXT_RESULTS_ID}-${activeHit}` : undefined}
          />
          <button
            type="button"
            aria-pressed={textMode}
            title={textMode ? 'Searching the text of pages — click to search titles, subjects and tags' : 'Search the text of pages too'}
            onClick={() => setHomeTextSearch(!textMode)}
            data-testid="text-search-toggle"
            className={`mr-1 flex shrink-0 items-center gap-1.5 rounded-md px-2 py-1 text-xs ${
              textMode
                ? 'bg-accent-100 text-accent-800 dark:bg-accent-700/50 dark:text-accent-100'
                : 'text-slate-500 hover:bg-slate-100 dark:text-slate-400 dark:hover:bg-slate-800'
            }`}
          >
            <span
              aria-hidden
              className={`flex h-3.5 w-3.5 items-center justify-center rounded-sm border text-[10px] leading-none ${
                textMode ? 'border-accent-600 bg-accent-600 text-white' : 'border-slate-400 dark:border-slate-500'
              }`}
            >
              {textMode ? '✓' : ''}
            </span>
            Search page text
          </button>
          <button
            type="button"
            title="Refresh"
            aria-label="Refresh"
            onClick={() => void refresh()}
            className="mr-1 rounded-md p-1.5 text-slate-500 hover:bg-slate-100 dark:text-slate-400 dark:hover:bg-slate-800"
          >
            <RefreshIcon className={`h-4 w-4 ${loading ? 'animate-spin' : ''}`} />
          </button>
        </div>
        {(parsed.text || parsed.tags.length > 0 || parsed.subjects.length > 0) && (
          <div className="mt-2 flex flex-wrap gap-1.5 text-xs" data-testid="search-chips">
            {parsed.text && (
              <span className="rounded-full bg-accent-100 px-2 py-0.5 text-accent-700 dark:bg-accent-700/40 dark:text-accent-100">
                matches “{parsed.text}”
              </span>
            )}
            {parsed.subjects.map((s) => (
              <span key={`$${s}`} className="rounded-full bg-sky-100 px-2 py-0.5 text-sky-800 dark:bg-sky-900/60 dark:text-sky-200">
                ${s}
              </span>
            ))}
            {parsed.tags.map((t) => (
              <span key={`#${t}`} className="rounded-full bg-slate-200 px-2 py-0.5 text-slate-700 dark:bg-slate-700 dark:text-slate-200">
                #{t}
              </span>
            ))}
          </div>
        )}
      </div>
      {/* Scrolled by the compositor: without the hint Chromium repaints the whole grid on every
          scroll frame, because the scroller has no opaque background of its own. */}
      <main ref={scrollRef} className="relative flex-1 overflow-y-auto px-3 pt-4 pb-24 will-change-scroll sm:px-6" data-testid="home-scroll">
        {body}
      </main>

      {wide && loaded && (
        <div className="no-print fade-panel pointer-events-none fixed right-4 bottom-4 z-30 flex gap-3 rounded-full border px-3 py-1 text-xs shadow-sm" data-testid="counts">
          <span>
            {!loading && visibleWeight !== pageTotal ? `${visibleWeight} of ` : ''}
            {plural(pageTotal, 'page')}
          </span>
          <span className="text-violet-600 dark:text-violet-400">
            {!loading && visibleNotebooks !== notebookTotal ? `${visibleNotebooks} of ` : ''}
            {plural(notebookTotal, 'notebook')}
          </span>
        </div>
      )}

      {selected.length > 0 && (
        <div className="no-print fixed bottom-4 left-1/2 z-30 flex -translate-x-1/2 items-center gap-3 rounded-full border border-slate-200 bg-white px-4 py-2 text-sm shadow-lg dark:border-slate-700 dark:bg-slate-800" data-testid="selection-bar">
          <span>
            <strong>{selected.length} selected</strong> <span className="text-slate-500 dark:text-slate-400">· right-click for actions</span>
          </span>
          <button
            type="button"
            title="Clear selection (Esc)"
            aria-label="Clear selection (Esc)"
            onClick={() => setSelected([])}
            className="rounded-full px-1.5 text-slate-500 hover:bg-slate-100 dark:hover:bg-slate-700"
          >
            ✕
          </button>
        </div>
      )}

      {contextMenu && selectedNotes.length > 0 && (
        <ActionMenu
          x={contextMenu.x}
          y={contextMenu.y}
          label="Card actions"
          header={selectedNotes.length === 1 ? (selectedNotes[0].title.trim() || 'Untitled') : `${selectedNotes.length} selected`}
          actions={contextActions}
        />
      )}
      {cardMenu && cardMenuNote && <ActionMenu x={cardMenu.x} y={cardMenu.y} label="More actions" actions={cardMenuActions} />}

      <ExportCard state={exportState} notice={notice} />

      {pdfFile && (
        <Suspense fallback={null}>
          <PdfImportDialog
            title="Import PDF"
            fileName={pdfFile.name}
            descriptions={PDF_CHOICES}
            onCancel={() => setPdfFile(null)}
            onChoose={(mode) => {
              setPdfFile(null)
              importPdf(pdfFile, mode)
            }}
          />
        </Suspense>
      )}

      {editing && (
        <NotebookDialog
          initialTitle={editing.title}
          initialSubject={editing.subject}
          onClose={() => setEditing(null)}
          onSubmit={(title, subj) =>
            saveNotebook(editing.id, title, subj, editing.favorite).then(() => {
              setEditing(null)
              void refresh()
            })
          }
        />
      )}
    </div>
  )
}
