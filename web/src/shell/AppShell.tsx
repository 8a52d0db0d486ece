import { Suspense, lazy, useCallback, useEffect, useRef, useState } from 'react'
import { GraphHost } from '../graph/entry'
import { HomeScreen } from '../home/HomeScreen'
import { importAsNewPage, type PdfImportMode } from '../import/entry'
import { NotebookDialog, saveNotebook } from '../home/NotebookDialog'
import { openRecycleBin } from '../settings/recycleBinEntry'
import { RecycleBinHost } from '../settings/RecycleBinHost'
import { openSettings } from '../settings/settingsEntry'
import { SettingsHost } from '../settings/SettingsHost'
import { backend } from './backend'
import { BackgroundLayer } from './BackgroundLayer'
import { DialogHost } from './DialogHost'
import { ImportNotices } from './ImportNotices'
import { hasCtrl } from './keys'
import { modalOpen } from './modalStack'
import { getHomeFolders } from './preferences'
import { HOME, editorKey, goHome, newPage, notebookStartPage, openPage, type PageReveal, type Route } from './routes'
import { ShortcutsDialog } from './ShortcutsDialog'
import { ZoomIndicator } from './ZoomIndicator'
import { zoomController } from './zoomController'

// The editor is heavy and loads the first time a page opens.
const EditorScreen = lazy(() => import('../editor/EditorScreen'))

/** Shown while the editor module loads: an empty panel in the page background colour. */
function EditorLoading() {
  return <div className="surface-page fade-bg h-full" />
}

export function AppShell() {
  const [route, setRoute] = useState<Route>(HOME)
  const [shortcutsOpen, setShortcutsOpen] = useState(false)
  const [notebookDialogOpen, setNotebookDialogOpen] = useState(false)
  const [refreshToken, setRefreshToken] = useState(0)
  const routeRef = useRef(route)
  routeRef.current = route

  const open = useCallback(
    (noteId: string, folderId: string | null, reveal?: PageReveal) => setRoute((r) => openPage(r, noteId, folderId, reveal ?? null)),
    [],
  )
  const startPage = useCallback((folderId: string | null) => setRoute((r) => newPage(r, folderId)), [])
  const back = useCallback(() => setRoute(goHome), [])

  const openNotebook = useCallback((notebookId: string) => {
    Promise.all([backend.getNote(notebookId), backend.listFolderPages(notebookId)])
      .then(([notebook, pages]) => {
        const page = notebookStartPage(notebook.lastPage, pages.map((p) => p.id))
        setRoute((r) => (page ? openPage(r, page, notebookId) : newPage(r, notebookId)))
      })
      // A notebook that cannot be read leads back home without a message.
      .catch(() => setRoute(goHome))
  }, [])

  const newNotebook = useCallback(() => setNotebookDialogOpen(true), [])

  // An imported file becomes a new page; the home screen then lists it.
  const importFile = useCallback((file: File, mode: PdfImportMode | null) => {
    void importAsNewPage(file, mode, () => setRefreshToken((token) => token + 1))
  }, [])

  // A new notebook opens with a new page in it.
  const createNotebook = useCallback(
    (title: string, subject: string) =>
      saveNotebook(null, title, subject, false).then((notebook) => {
        setNotebookDialogOpen(false)
        startPage(notebook.id)
      }),
    [startPage],
  )

  useEffect(() => {
    zoomController.install()
  }, [])

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!hasCtrl(event) || event.altKey) return
      const key = event.key.toLowerCase()
      if (key === 'n' && event.shiftKey) {
        event.preventDefault()
        backend.openNewWindow().catch(() => undefined)
      } else if (event.key === '/') {
        event.preventDefault()
        setShortcutsOpen((openNow) => !openNow)
      } else if (modalOpen()) {
        // Over a dialog, shortcuts that would change the screen behind it wait.
        return
      } else if (key === 'n') {
        const current = routeRef.current
        // Inside a notebook page the editor adds a page itself.
        if (current.name === 'editor' && current.folderId !== null) return
        event.preventDefault()
        if (current.name === 'home' && getHomeFolders()) newNotebook()
        else startPage(null)
      } else if (key === 'backspace' && event.shiftKey) {
        event.preventDefault()
        openRecycleBin()
      } else if (event.key === ',' && !event.shiftKey && routeRef.current.name === 'home') {
        event.preventDefault()
        openSettings()
      }
    }
    // Files dropped outside the places that take them must not make the webview navigate away.
    const suppressDrop = (event: DragEvent) => event.preventDefault()
    window.addEventListener('keydown', onKey)
    window.addEventListener('dragover', suppressDrop)
    window.addEventListener('drop', suppressDrop)
    return () => {
      window.removeEventListener('keydown', onKey)
      window.removeEventListener('dragover', suppressDrop)
      window.removeEventListener('drop', suppressDrop)
    }
  }, [newNotebook, startPage])

  return (
    <>
      {route.name === 'home' ? (
        <div className="surface-home relative h-full">
          <BackgroundLayer slot="home" />
          <HomeScreen
            openPage={open}
            openNotebook={openNotebook}
            newNote={() => startPage(null)}
            newNotebook={newNotebook}
            importDocument={(file) => importFile(file, null)}
            importPdf={importFile}
            refreshToken={refreshToken}
          />
        </div>
      ) : (
        <div className="surface-page relative h-full">
          <BackgroundLayer slot="editor" />
          <Suspense fallback={<EditorLoading />}>
            <EditorScreen
              key={editorKey(route)}
              noteId={route.noteId}
              folderId={route.folderId}
              reveal={route.reveal}
              openPage={open}
              openNotebook={openNotebook}
              newPage={startPage}
              back={back}
            />
          </Suspense>
        </div>
      )}
      {notebookDialogOpen && <NotebookDialog onSubmit={createNotebook} onClose={() => setNotebookDialogOpen(false)} />}
      {shortcutsOpen && <ShortcutsDialog onClose={() => setShortcutsOpen(false)} />}
      <ZoomIndicator />
      <ImportNotices />
      <SettingsHost />
      <RecycleBinHost />
      <GraphHost />
      <DialogHost />
    </>
  )
}
