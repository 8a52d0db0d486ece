// The screen in which one page is written: loading, saving (automatic and on demand), leaving,
// deleting and exporting, around the rich-text document.

import { Selection } from '@tiptap/pm/state'
import { EditorContent, useEditor } from '@tiptap/react'
import { lazy, Suspense, useCallback, useEffect, useMemo, useReducer, useRef, useState } from 'react'
import { bodyMarkdown } from '../body'
import { backend } from '../shell/backend'
import { DEFAULT_FONT, DEFAULT_LANGUAGE, fontStack } from '../shell/catalogues'
import { confirmDialog } from '../shell/dialogs'
import { errorText } from '../shell/format'
import { hasCtrl } from '../shell/keys'
import { closeTopModal, modalOpen } from '../shell/modalStack'
import { getAutoSave, getDefaultFont, getDefaultLanguage, getDefaultWrap, getLinksPanel, getToolbar, touchRecentPage, usePref } from '../shell/preferences'
import { PrefKey } from '../shell/prefs'
import { NOTES_CHANGED_EVENT } from '../settings/recycleBinEntry'
import { PageImportHost } from '../import/PageImportHost'
import type { EditorScreenProps } from '../shell/screens'
import type { KeptCopy, Note } from '../shell/types'
import { loadAssetsDir } from './saving/assets'
import { loadBody } from './saving/bodyLoader'
import { editorExtensions, type KeyRouter } from './plugins/editorExtensions'
import { editorProps } from './plugins/editorProps'
import { EditorHeader } from './EditorHeader'
import { openGraphView } from '../graph/entry'
import { ExportDialog } from './saving/ExportDialog'
import { useExports } from './saving/exports'
import { FindBar } from './FindBar'
import { openLink } from './plugins/linkOpening'
import { PageLinkMenu } from './menus/PageLinkMenu'
import {
  buildNoteInput,
  contentFingerprint,
  trimBody,
  viewStateKey,
  type PageContent,
  type SaveStatus,
} from './saving/pageState'
import { OutsideChangeNotice } from './saving/OutsideChangeNotice'
import { SaveRoutine } from './saving/saveRoutine'
import { EditorServicesContext } from './services'
import { SlashMenu } from './menus/SlashMenu'
import { insertPicture, pickPictures } from './saving/pictures'
import { GalleryPicker } from '../settings/GalleryPicker'
import { SheetsMenus } from '../sheets/loader'
import { HeaderChips, LeftSidebar, LinksSidebar, PageList, QuickSwitch, tabToOpen, type PanelContext, type SidebarTab } from '../panels/entry'
import { TableToolbar } from './menus/TableToolbar'
import { TitleArea } from './TitleArea'
import { Toolbar } from './Toolbar'
import { UnsavedDialog } from './saving/UnsavedDialog'
import { WordCount } from './WordCount'
import { metaLine } from './saving/wordExport'
import { restoreCaret } from './plugins/caret'
import { revealFirstMatch } from '../textSearch/reveal'
import { useCompactWindow } from './windowSize'
import './editor.css'

const PageHistoryDialog = lazy(() => import('../history/PageHistoryDialog'))

export const AUTOSAVE_MS = 800
const SAVED_NOTICE_MS = 5000

/** The page as the screen holds it; read by the save routine at the moment it sends. */
interface PageFields extends PageContent {
  wrap: boolean
  preview: boolean
  sidebar: string
  cursor: number
}

function newPageFields(): PageFields {
  return {
    title: '',
    subject: '',
    tags: [],
    language: getDefaultLanguage() || DEFAULT_LANGUAGE,
    font: getDefaultFont() || DEFAULT_FONT,
    body: '',
    wrap: getDefaultWrap(),
    preview: false,
    sidebar: '',
    cursor: 0,
  }
}

/** The screen's fields for a note read from the backend. */
function fieldsOfNote(note: Note, inNotebook: boolean): PageFields {
  return {
    title: note.title,
    subject: inNotebook ? '' : note.subject,
    tags: inNotebook ? [] : [...note.tags],
    language: note.language || getDefaultLanguage() || DEFAULT_LANGUAGE,
    font: note.font || getDefaultFont() || DEFAULT_FONT,
    body: note.body,
    wrap: note.wrap,
    preview: note.preview,
    sidebar: note.sidebar,
    cursor: note.cursor,
  }
}

type LeaveAction = () => void

export default function EditorScreen({ noteId, folderId, reveal, openPage, openNotebook, newPage, back }: EditorScreenProps) {
  const page = useRef<PageFields>(newPageFields())
  const [, rerender] = useReducer((n: number) => n + 1, 0)
  const idRef = useRef<string | null>(noteId)
  const favoriteRef = useRef(false)
  const baselineRef = useRef(contentFingerprint(page.current))
  const viewKeyRef = useRef('')
  const loadedRef = useRef(false)
  const deletingRef = useRef(false)
  const aliveRef = useRef(true)
  const autosaveTimer = useRef<number | undefined>(undefined)
  const savedNoticeTimer = useRef<number | undefined>(undefined)
  const bodyLoading = useRef(false)
  const keyRouter = useRef<KeyRouter>({ current: null }).current
  const titleRef = useRef<HTMLInputElement>(null)
  const scrollRef = useRef<HTMLDivElement>(null)
  // The text search's words, shown once when the page has loaded.
  const revealRef = useRef(reveal ?? null)

  const [loaded, setLoaded] = useState(false)
  const [loadingPercent, setLoadingPercent] = useState<number | null>(null)
  const [status, setStatus] = useState<SaveStatus>('idle')
  const [error, setError] = useState('')
  const [updatedAt, setUpdatedAt] = useState('')
  const [savedNotice, setSavedNotice] = useState(false)
  // Another program's version of the file, which a save kept in the Recycle Bin.
  const [keptCopy, setKeptCopy] = useState<KeptCopy | null>(null)
  const [subjects, setSubjects] = useState<string[]>([])
  const [focusedOnce, setFocusedOnce] = useState(noteId !== null || folderId !== null)
  const [toolbarShown, setToolbarShown] = useState(getToolbar)
  const [unsaved, setUnsaved] = useState<{ action: LeaveAction; saving: boolean; saved: boolean } | null>(null)
  const [exportOpen, setExportOpen] = useState(false)
  const [historyOpen, setHistoryOpen] = useState(false)
  const [find, setFind] = useState<{ replace: boolean; nonce: number } | null>(null)
  const [galleryOpen, setGalleryOpen] = useState(false)
  const slashActions = useMemo(() => ({ openGallery: () => setGalleryOpen(true) }), [])
  // The left sidebar's open tab (closed when a page opens) and the last one opened here.
  const [sidebarTab, setSidebarTab] = useState<SidebarTab | null>(null)
  const lastTab = useRef<SidebarTab | null>(null)
  const [quickSwitch, setQuickSwitch] = useState<DOMRect | null>(null)
  // Raised after the panels changed something, or the settings restored or deleted notes.
  const [panelChanges, setPanelChanges] = useState(0)
  const compact = useCompactWindow()
  usePref(PrefKey.linksPanel)
  const linksShown = getLinksPanel()
  // Turning auto-save on or off in the settings shows here at once.
  usePref(PrefKey.autoSave)
  const autoSave = getAutoSave()

  const reportError = useCallback((e: unknown) => {
    if (aliveRef.current) setError(errorText(e))
  }, [])
  const services = useMemo(() => ({ reportError }), [reportError])

  // ---- dirty state and autosave ----

  const isDirty = () => contentFingerprint(page.current) !== baselineRef.current
  const titleBlank = () => page.current.title.trim() === ''

  const cancelAutosave = () => {
    window.clearTimeout(autosaveTimer.current)
    autosaveTimer.current = undefined
  }

  const saver = useRef<SaveRoutine | null>(null)

  /** Called after every change of the page's content. */
  const changed = () => {
    if (!loadedRef.current) return
    if (isDirty()) {
      setStatus((s) => (s === 'saving' ? s : 'unsaved'))
      cancelAutosave()
      if (autoSave && !titleBlank()) {
        autosaveTimer.current = window.setTimeout(() => void saver.current?.save(false), AUTOSAVE_MS)
      }
    } else {
      cancelAutosave()
      setStatus((s) => (s === 'unsaved' ? (idRef.current ? 'saved' : 'idle') : s))
    }
  }

  const sendViewState = (force: boolean) => {
    const id = idRef.current
    const p = page.current
    const key = viewStateKey(p)
    if (!id || (!force && key === viewKeyRef.current)) return
    viewKeyRef.current = key
    backend.setViewState(id, p.wrap, p.preview, p.sidebar, p.cursor).catch(() => undefined)
  }

  // ---- saving ----

  if (!saver.current) {
    saver.current = new SaveRoutine({
      isDeleting: () => deletingRef.current,
      titleBlank,
      isDirty,
      cancelAutosave,
      onTitleRequired: () => setError('Title is required.'),
      onStatus: (s) => {
        if (!aliveRef.current) return
        if (s === 'saving') setError('')
        setStatus(s === 'saved' && isDirty() ? 'unsaved' : s)
      },
      onError: reportError,
      send: async () => {
        const p = page.current
        const sentFingerprint = contentFingerprint(p)
        const input = buildNoteInput(idRef.current, p, p, favoriteRef.current, folderId)
        const note = await backend.saveNote(input)
        if (!aliveRef.current) return
        if (note.keptOutsideVersion) setKeptCopy(note.keptOutsideVersion)
        const firstSave = idRef.current === null
        idRef.current = note.id
        if (firstSave) {
          if (folderId) {
            backend.setFolderPage(folderId, note.id).catch(() => undefined)
            touchRecentPage(note.id)
            touchRecentPage(folderId)
          } else touchRecentPage(note.id)
        }
        viewKeyRef.current = viewStateKey({ wrap: input.wrap ?? true, preview: input.preview ?? false, sidebar: input.sidebar ?? '' })
        setUpdatedAt(note.updatedAt)
        baselineRef.current = sentFingerprint
      },
    })
  }
  const save = (byUser: boolean) => saver.current!.save(byUser)

  const showSavedNotice = (ms: number) => {
    setSavedNotice(true)
    window.clearTimeout(savedNoticeTimer.current)
    savedNoticeTimer.current = window.setTimeout(() => aliveRef.current && setSavedNotice(false), ms)
  }

  const saveExplicitly = async () => {
    if (await save(true)) showSavedNotice(SAVED_NOTICE_MS)
  }

  // ---- the document ----

  const linkOpener = useRef<(href: string) => void>(() => undefined)

  const editor = useEditor(
    {
      extensions: editorExtensions(keyRouter),
      editable: false,
      editorProps: editorProps({ reportError, isPreview: () => page.current.preview, openLink: (href) => linkOpener.current(href) }),
      onUpdate: ({ editor: ed, transaction }) => {
        if (!loadedRef.current || bodyLoading.current || transaction.getMeta('bodyLoad')) return
        page.current.body = trimBody(bodyMarkdown(ed))
        changed()
      },
      onSelectionUpdate: ({ editor: ed }) => {
        page.current.cursor = ed.state.selection.from
      },
      onFocus: () => setFocusedOnce(true),
    },
    [],
  )

  const bodyOfPage = useCallback(() => page.current.body, [])

  const setField = <K extends keyof PageFields>(key: K, value: PageFields[K]) => {
    page.current[key] = value
    rerender()
    changed()
  }

  // ---- loading ----

  // The subjects offered: read on opening, and again when the Recycle Bin restored or deleted
  // something. Without them the subject field still takes any text, so a failure stays quiet.
  useEffect(() => {
    const reloadSubjects = () =>
      backend
        .getSubjects()
        .then((list) => aliveRef.current && setSubjects(list))
        .catch(() => undefined)
    const notesChanged = () => {
      void reloadSubjects()
      setPanelChanges((n) => n + 1)
    }
    void reloadSubjects()
    window.addEventListener(NOTES_CHANGED_EVENT, notesChanged)
    return () => window.removeEventListener(NOTES_CHANGED_EVENT, notesChanged)
  }, [])

  // The page as read (or the empty new page), waiting to be put into the editor. The editor
  // instance may be replaced right after the screen mounts (the editor hook drops an instance
  // whose screen did not mount in time), so the body goes into whichever instance is live.
  const [source, setSource] = useState<{ fields: PageFields; stored: boolean } | null>(() =>
    noteId === null ? { fields: newPageFields(), stored: false } : null,
  )

  useEffect(() => {
    aliveRef.current = true
    void loadAssetsDir().catch(() => undefined)

    if (noteId !== null) {
      backend
        .getNote(noteId)
        .then((note) => {
          if (!aliveRef.current) return
          favoriteRef.current = note.favorite
          const fields = fieldsOfNote(note, folderId !== null)
          viewKeyRef.current = viewStateKey(fields)
          if (folderId) {
            backend.setFolderPage(folderId, note.id).catch(() => undefined)
            touchRecentPage(note.id)
            touchRecentPage(folderId)
          } else touchRecentPage(note.id)
          setUpdatedAt(note.updatedAt)
          setSource({ fields, stored: true })
        })
        .catch((e: unknown) => {
          reportError(e)
          setStatus('error')
        })
    }
    return () => {
      aliveRef.current = false
      cancelAutosave()
      window.clearTimeout(savedNoticeTimer.current)
    }
    // The screen is keyed by page: it loads once.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [])

  useEffect(() => {
    if (!source || editor.isDestroyed) return
    const { fields, stored } = source
    page.current = { ...fields, tags: [...fields.tags] }
    const start = () => {
      if (!aliveRef.current || editor.isDestroyed) return
      // What loading wrote never counts as an edit: the baseline is the document as read.
      page.current.body = trimBody(bodyMarkdown(editor))
      baselineRef.current = contentFingerprint(page.current)
      loadedRef.current = true
      bodyLoading.current = false
      setLoadingPercent(null)
      setLoaded(true)
      setStatus(stored ? 'saved' : 'idle')
      // Editable at once, not a render later, so that the focus lands in the text now and no
      // later update of the editor overwrites a key pressed meanwhile (Home, Ctrl+End).
      editor.setEditable(!fields.preview, false)
      const revealed = stored && revealRef.current !== null && revealFirstMatch(editor, scrollRef.current, revealRef.current, !fields.preview)
      revealRef.current = null
      if (stored && !revealed) restoreCaret(editor, scrollRef.current, fields.cursor, !fields.preview)
      else if (!stored) titleRef.current?.focus()
      // A page opened in preview takes the keys in its scroll area (arrows, Page Down).
      if (stored && fields.preview) scrollRef.current?.focus({ preventScroll: true })
    }
    baselineRef.current = contentFingerprint(page.current)
    rerender()
    bodyLoading.current = true
    const handle = loadBody(editor, fields.body, {
      onProgress: (percent) => aliveRef.current && setLoadingPercent(percent),
      onDone: start,
    })
    return () => handle.cancel()
  }, [editor, source])

  const p = page.current
  const editable = loaded && !p.preview && loadingPercent === null
  // The new loose page's form: the first automatic save gives the page its id, but the form
  // stays until the document is first focused, so fields being typed in never vanish.
  const fullForm = !focusedOnce && folderId === null && noteId === null

  useEffect(() => {
    if (editor.isEditable !== editable) editor.setEditable(editable, false)
  }, [editor, editable])

  // ---- view state ----

  const changeView = (patch: Partial<Pick<PageFields, 'wrap' | 'preview' | 'sidebar'>>) => {
    Object.assign(page.current, patch)
    rerender()
    // A dirty page carries its view in the next save instead.
    if (loadedRef.current && !isDirty()) sendViewState(false)
    if (patch.preview === false) window.setTimeout(() => !editor.isDestroyed && editor.commands.focus(), 0)
  }

  // ---- leaving ----

  const leave = async (action: LeaveAction) => {
    cancelAutosave()
    if (!loadedRef.current || !isDirty()) {
      if (loadedRef.current) sendViewState(true)
      action()
      return
    }
    if (autoSave && !titleBlank()) {
      if (await save(true)) {
        action()
        return
      }
    }
    setUnsaved({ action, saving: false, saved: false })
  }

  const saveFromDialog = async () => {
    if (!unsaved || titleBlank()) return
    setUnsaved({ ...unsaved, saving: true })
    if (await save(true)) {
      setUnsaved({ ...unsaved, saving: true, saved: true })
      window.setTimeout(() => {
        if (!aliveRef.current) return
        setUnsaved(null)
        unsaved.action()
      }, 500)
    } else setUnsaved({ ...unsaved, saving: false })
  }

  const leaveToNotebookOrHome = () => (folderId ? openNotebook(folderId) : back())

  // ---- deleting ----

  const deletePage = async () => {
    const id = idRef.current
    if (!id) {
      cancelAutosave()
      leaveToNotebookOrHome()
      return
    }
    const ok = await confirmDialog({
      title: folderId ? 'Delete this page?' : 'Delete this note?',
      message: 'You can restore it from the Recycle Bin (Settings → Storage).',
      confirmLabel: 'Delete',
      danger: true,
    })
    if (!ok || !aliveRef.current) return
    deletingRef.current = true
    cancelAutosave()
    await saver.current!.waitIdle()
    try {
      await backend.deleteNote(id)
      leaveToNotebookOrHome()
    } catch (e) {
      deletingRef.current = false
      reportError(e)
    }
  }

  // ---- exports ----

  const exports = useExports({
    editor,
    page: () => page.current,
    id: () => idRef.current,
    needsSave: () => idRef.current === null || isDirty(),
    save: () => save(true),
    reportError,
    clearError: (text) => setError((shown) => (shown === text ? '' : shown)),
  })

  // ---- page history ----

  // The page's text is saved first, so that the history holds what the page says now.
  const openHistory = async () => {
    if (!idRef.current) return
    cancelAutosave()
    if (isDirty() && !titleBlank() && !(await save(true))) return
    if (aliveRef.current) setHistoryOpen(true)
  }

  const adoptRestored = (note: Note) => {
    favoriteRef.current = note.favorite
    const fields = fieldsOfNote(note, folderId !== null)
    viewKeyRef.current = viewStateKey(fields)
    setUpdatedAt(note.updatedAt)
    setSource({ fields, stored: true })
  }

  // ---- links ----

  const openTarget = useCallback(
    (href: string) =>
      openLink(href, {
        currentId: idRef.current,
        openPage: (id, folder) => void leave(() => openPage(id, folder)),
        openNotebook: (id) => void leave(() => openNotebook(id)),
        reportError,
      }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [],
  )
  linkOpener.current = openTarget

  // ---- panels ----

  const openSidebarTab = (tab: SidebarTab | null) => {
    setSidebarTab(tab)
    if (!tab) return
    lastTab.current = tab
    // The page remembers the tab last opened.
    if (tab !== page.current.sidebar) changeView({ sidebar: tab })
  }

  const panelContext: PanelContext = {
    pageId: idRef.current,
    title: page.current.title,
    notebookId: folderId,
    editor,
    body: bodyOfPage,
    compact,
    refreshKey: `${updatedAt}|${panelChanges}`,
    openPage: (id, notebook) => void leave(() => openPage(id, notebook)),
    openNotebook: (id) => void leave(() => openNotebook(id)),
    openLink: openTarget,
    newPage: () => folderId && void leave(() => newPage(folderId)),
    renameOpenPage: (title) => setField('title', title),
    deleteOpenPage: () => void deletePage(),
    reportError,
    refresh: () => setPanelChanges((n) => n + 1),
  }

  /** The local graph of this page, full-window; a node clicked there opens like a page link. */
  const openPageGraph = (id: string) =>
    openGraphView({
      mode: 'local',
      pageId: id,
      pageTitle: page.current.title,
      onOpen: (note) => void leave(() => (note.kind === 'folder' ? openNotebook(note.id) : openPage(note.id, note.folder || null))),
    })

  // ---- screen keys ----

  /** The find bar closes and the caret goes back to the text. */
  const closeFind = () => {
    setFind(null)
    if (!editor.isDestroyed && editor.isEditable) editor.commands.focus()
  }

  const toggleQuickSwitch = () => {
    if (quickSwitch) setQuickSwitch(null)
    else {
      const anchor = document.querySelector('[data-quick-switch-button]')
      if (anchor) setQuickSwitch(anchor.getBoundingClientRect())
    }
  }
  const toggleSidebar = () => {
    if (page.current.preview || !loadedRef.current) return
    openSidebarTab(sidebarTab ? null : tabToOpen(lastTab.current, page.current.sidebar))
  }

  const keyState = useRef({ leave, saveExplicitly, changeView, exports, find, closeFind, openHistory, toggleQuickSwitch, toggleSidebar })
  keyState.current = { leave, saveExplicitly, changeView, exports, find, closeFind, openHistory, toggleQuickSwitch, toggleSidebar }

  useEffect(() => {
    /**
     * Escape, Ctrl+W and the mouse's back button: the innermost dialog closes, else the find
     * bar, else the page is left. (Menus at the caret and toolbar popups take Escape first.)
     */
    const closeOrLeave = () => {
      if (closeTopModal()) return
      if (keyState.current.find) {
        keyState.current.closeFind()
        return
      }
      void keyState.current.leave(back)
    }
    // The editor swallows Escape; what none of its menus took comes here.
    keyRouter.unclaimed = () => {
      closeOrLeave()
      return true
    }
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return
      const k = keyState.current
      const key = event.key.toLowerCase()
      const dialogOpen = modalOpen()
      if (hasCtrl(event) && event.altKey && !event.shiftKey && event.code === 'KeyH' && !dialogOpen) {
        event.preventDefault()
        void k.openHistory()
        return
      }
      // Over a dialog only Ctrl+S (the unsaved-changes dialog claims it first) and Ctrl+W,
      // which closes the dialog, reach the page.
      if (hasCtrl(event) && !event.altKey && (!dialogOpen || key === 's' || key === 'w')) {
        if (key === 's' && !event.shiftKey) {
          event.preventDefault()
          void k.saveExplicitly()
        } else if (key === 'p' && event.shiftKey) {
          event.preventDefault()
          void k.exports.run('pdf')
        } else if (key === 'p') {
          event.preventDefault()
          k.changeView({ preview: !page.current.preview })
        } else if (key === 'n' && !event.shiftKey && folderId) {
          event.preventDefault()
          void k.leave(() => newPage(folderId))
        } else if (key === 'f' && !event.shiftKey) {
          event.preventDefault()
          setFind((f) => ({ replace: f?.replace ?? false, nonce: (f?.nonce ?? 0) + 1 }))
        } else if (key === 'h' && !event.shiftKey) {
          event.preventDefault()
          setFind((f) => ({ replace: !page.current.preview, nonce: (f?.nonce ?? 0) + 1 }))
        } else if (key === 'o' && !event.shiftKey) {
          event.preventDefault()
          k.toggleQuickSwitch()
        } else if (key === '\\' && !event.shiftKey) {
          event.preventDefault()
          k.toggleSidebar()
        } else if (key === 'w' && !event.shiftKey) {
          event.preventDefault()
          closeOrLeave()
        }
      } else if (event.key === 'Escape' && !event.isComposing && !dialogOpen) {
        event.preventDefault()
        closeOrLeave()
      }
    }
    const onMouseBack = (event: MouseEvent) => {
      if (event.button !== 3) return
      event.preventDefault()
      closeOrLeave()
    }
    window.addEventListener('keydown', onKey)
    window.addEventListener('mouseup', onMouseBack)
    return () => {
      keyRouter.unclaimed = null
      window.removeEventListener('keydown', onKey)
      window.removeEventListener('mouseup', onMouseBack)
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [back, folderId, newPage])

  const focusDocument = () => {
    setFocusedOnce(true)
    // At once rather than a frame later (as the editor's focus command does), so that keys
    // typed straight after Enter reach the document and nothing moves the caret back after them.
    const { state, view } = editor
    view.dispatch(state.tr.setSelection(Selection.atStart(state.doc)).scrollIntoView())
    view.focus()
  }

  return (
    <EditorServicesContext.Provider value={services}>
      <div
        className="fade-bg flex h-full flex-col text-slate-900 dark:text-slate-100"
        data-testid="editor"
        data-note-id={noteId ?? ''}
        data-folder-id={folderId ?? ''}
        data-loaded={loaded ? 'true' : 'false'}
      >
        <EditorHeader
          status={status}
          updatedAt={updatedAt}
          savedNotice={savedNotice}
          title={p.title}
          wrap={p.wrap}
          preview={p.preview}
          autoSave={autoSave}
          canSave={!titleBlank() && status !== 'saving'}
          inNotebook={folderId !== null}
          onBack={() => void leave(back)}
          onToggleWrap={() => changeView({ wrap: !p.wrap })}
          onTogglePreview={() => changeView({ preview: !p.preview })}
          onSave={() => void saveExplicitly()}
          onExport={() => setExportOpen(true)}
          onHistory={idRef.current ? () => void openHistory() : undefined}
          onDelete={() => void deletePage()}
          onGraph={idRef.current === null ? null : () => openPageGraph(idRef.current!)}
          onQuickSwitch={(anchor) => setQuickSwitch((open) => (open ? null : anchor))}
          quickSwitchOpen={quickSwitch !== null}
          chips={
            folderId === null && !fullForm ? (
              <HeaderChips
                subject={p.subject}
                tags={p.tags}
                subjects={subjects}
                preview={p.preview}
                onSubject={(subject) => setField('subject', subject)}
                onTags={(tags) => setField('tags', tags)}
                focusDocument={focusDocument}
              />
            ) : undefined
          }
        />
        {quickSwitch && <QuickSwitch context={panelContext} anchor={quickSwitch} onClose={() => setQuickSwitch(null)} />}
        {error && (
          <div role="alert" data-testid="editor-error" className="no-print border-b border-red-200 bg-red-50 px-4 py-2 text-sm text-red-700 dark:border-red-900 dark:bg-red-950/60 dark:text-red-300">
            {error}
          </div>
        )}
        {keptCopy && <OutsideChangeNotice copy={keptCopy} onDismiss={() => setKeptCopy(null)} />}
        {editable && (
          <Toolbar
            editor={editor}
            shown={toolbarShown}
            onShownChange={setToolbarShown}
            font={p.font}
            language={p.language}
            onFont={(font) => setField('font', font)}
            onLanguage={(language) => setField('language', language)}
            onFind={() => setFind((f) => ({ replace: f?.replace ?? false, nonce: (f?.nonce ?? 0) + 1 }))}
            reportError={reportError}
          />
        )}
        {find && (
          <FindBar
            editor={editor}
            replace={find.replace && editable}
            nonce={find.nonce}
            onReplaceToggle={(replace) => setFind((f) => (f ? { ...f, replace } : f))}
            onClose={closeFind}
          />
        )}
        <div className="flex min-h-0 flex-1">
          {folderId && loaded && <PageList context={panelContext} />}
          {loaded && !p.preview && <LeftSidebar context={panelContext} tab={sidebarTab} onTab={openSidebarTab} onExport={() => setExportOpen(true)} />}
          <div
            ref={scrollRef}
            data-zoom-scroll
            data-zoom-wrap={p.wrap || p.preview ? '' : undefined}
            data-testid="editor-scroll"
            tabIndex={-1}
            className={`editor-scroll relative min-w-0 flex-1 overflow-auto outline-none ${p.wrap || p.preview ? 'wrap-on' : 'wrap-off'}`}
          >
            {editable && <TableToolbar editor={editor} scroller={scrollRef} />}
            <div data-zoom-doc style={{ zoom: 'var(--page-zoom)' }} className="page-surface mx-auto min-h-full w-full max-w-[68rem] px-4 py-6 sm:px-10 sm:py-8">
              <div className="print-heading">
                <h1>{p.title.trim() ? p.title : 'Untitled'}</h1>
                {metaLine(p.subject, p.tags) && <p>{metaLine(p.subject, p.tags)}</p>}
              </div>
              <TitleArea
                title={p.title}
                subject={p.subject}
                tags={p.tags}
                subjects={subjects}
                fullForm={fullForm}
                readOnly={p.preview}
                titleRef={titleRef}
                onTitle={(title) => setField('title', title)}
                onSubject={(subject) => setField('subject', subject)}
                onTags={(tags) => setField('tags', tags)}
                focusDocument={focusDocument}
              />
              <EditorContent
                editor={editor}
                className="note-body"
                data-testid="note-body"
                lang={p.language}
                style={{ fontFamily: fontStack(p.font) }}
              />
            </div>
          </div>
          {linksShown && loaded && <LinksSidebar context={panelContext} />}
        </div>
        {loadingPercent !== null && (
          <div className="no-print border-t border-slate-200 px-4 py-1.5 text-xs text-slate-500 dark:border-slate-800 dark:text-slate-400" data-testid="loading-notice">
            Loading the rest of the page… {loadingPercent}%
          </div>
        )}
        <WordCount editor={editor} />
        {editable && <SlashMenu editor={editor} keyRouter={keyRouter} actions={slashActions} />}
        {editable && <PageLinkMenu editor={editor} keyRouter={keyRouter} currentId={() => idRef.current} />}
        {editable && <SheetsMenus editor={editor} keyRouter={keyRouter} />}
        {exports.card}
        <GalleryPicker
          open={galleryOpen}
          onClose={() => setGalleryOpen(false)}
          onPick={(path) => insertPicture(editor, path)}
          onPickFile={() => void pickPictures(editor, reportError)}
        />
        <PageImportHost />
        {exportOpen && (
          <ExportDialog
            onCancel={() => setExportOpen(false)}
            onExport={(format) => {
              setExportOpen(false)
              void exports.run(format)
            }}
          />
        )}
        {historyOpen && idRef.current && (
          <Suspense fallback={null}>
            <PageHistoryDialog
              noteId={idRef.current}
              current={{ title: p.title, body: p.body }}
              onRestored={adoptRestored}
              onClose={() => setHistoryOpen(false)}
            />
          </Suspense>
        )}
        {unsaved && (
          <UnsavedDialog
            titleBlank={titleBlank()}
            saving={unsaved.saving}
            saved={unsaved.saved}
            onCancel={() => setUnsaved(null)}
            onDiscard={() => {
              const action = unsaved.action
              setUnsaved(null)
              action()
            }}
            onSave={() => void saveFromDialog()}
          />
        )}
      </div>
    </EditorServicesContext.Provider>
  )
}

