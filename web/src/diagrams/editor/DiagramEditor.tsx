// The full-screen diagram editor: toolbar, palette, canvas and properties panel over the
// page. While it is open it is the top of the modal stack, so keys do not reach the page.

import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react'
import { hasCtrl } from '../../shell/keys'
import { pushModal } from '../../shell/modalStack'
import { entityToText, textToEntity } from '../entityText'
import { updateEdges, updateShapes } from '../edit'
import { toScreen, openingView, type Size, type View } from '../view'
import { shapeHeight, type Diagram, type Route } from '../model'
import { textBox } from '../outlines'
import { routeConnector } from '../routing'
import { contentBounds } from '../drawing/exportImage'
import { DEFAULT_FONT_SIZE } from '../drawing/Drawing'
import { Canvas } from './Canvas'
import { EditorMenu, type MenuState } from './EditorMenus'
import { keyCommand } from './keys'
import { Palette, paletteItemByKey } from './Palette'
import { PropertiesPanel } from './PropertiesPanel'
import { diagramSession } from './session'
import { TextEditor } from './TextEditor'
import { Toolbar, type ToolbarMenu } from './Toolbar'
import { NOTICE_MS, useEditorCommands } from './useEditorCommands'
import { useDiagramDoc } from './useDiagramDoc'
import '../diagrams.css'
import './editor.css'

export interface DiagramEditorProps {
  initial: Diagram
  /** Every change, written to the page at once. */
  onChange: (diagram: Diagram) => void
  onClose: () => void
  /** Removes the whole block from the page. */
  onDelete: () => void
  /** Stores a picture of the diagram and puts it right after the block. */
  onInsertImage: (png: Blob) => Promise<void>
  reportError: (error: unknown) => void
}

interface Editing {
  id: string
  text: string
  replacing: boolean
}

function isField(target: EventTarget | null): target is HTMLElement {
  return target instanceof HTMLElement && (target.matches('input, textarea, select') || target.isContentEditable)
}

export default function DiagramEditor(props: DiagramEditorProps) {
  const doc = useDiagramDoc(props.initial, props.onChange)
  const rootRef = useRef<HTMLDivElement>(null)
  const [view, setViewState] = useState<View>({ zoom: 1, panX: 0, panY: 0 })
  const viewRef = useRef(view)
  const sizeRef = useRef<Size>({ width: 800, height: 600 })
  const opened = useRef(false)
  const [panTool, setPanTool] = useState(false)
  const [spaceHeld, setSpaceHeld] = useState(false)
  const [route, setRoute] = useState<Route>('straight')
  const [menu, setMenu] = useState<MenuState | null>(null)
  const [editing, setEditing] = useState<Editing | null>(null)
  const [notice, setNotice] = useState('')
  const [paletteShown, setPaletteShown] = useState(diagramSession.paletteShown)
  const [panelShown, setPanelShown] = useState(diagramSession.panelShown)
  const noticeTimer = useRef<number | undefined>(undefined)

  const setView = useCallback((next: View) => {
    viewRef.current = next
    setViewState(next)
  }, [])

  const onSize = useCallback(
    (size: Size) => {
      sizeRef.current = size
      if (opened.current || size.width === 0) return
      opened.current = true
      setView(openingView(contentBounds(doc.current().diagram), size))
    },
    [doc, setView],
  )

  const notify = useCallback((text: string) => {
    setNotice(text)
    window.clearTimeout(noticeTimer.current)
    noticeTimer.current = window.setTimeout(() => setNotice(''), NOTICE_MS)
  }, [])
  useEffect(() => () => window.clearTimeout(noticeTimer.current), [])

  const editText = useCallback(
    (id: string, replaceWith?: string) => {
      const { diagram } = doc.current()
      const shape = diagram.nodes.find((s) => s.id === id)
      const edge = diagram.edges.find((e) => e.id === id)
      if (shape) {
        const current = shape.kind === 'entity' ? entityToText(shape) : shape.text
        setEditing({ id, text: replaceWith ?? current, replacing: replaceWith !== undefined })
      } else if (edge) setEditing({ id, text: edge.label, replacing: false })
    },
    [doc],
  )

  const commands = useEditorCommands({
    doc,
    view: () => viewRef.current,
    size: () => sizeRef.current,
    setView,
    route: () => route,
    notify,
    editText,
    onInsertImage: props.onInsertImage,
    onDelete: props.onDelete,
    reportError: props.reportError,
  })

  const close = props.onClose

  // ---- keys ----

  const onKey = (event: KeyboardEvent) => {
    const root = rootRef.current
    const target = event.target
    const inside = !!root && target instanceof Node && root.contains(target)
    const handled = () => {
      event.preventDefault()
      event.stopImmediatePropagation()
    }
    if (event.key === 'Escape' && menu) {
      handled()
      setMenu(null)
      return
    }
    if (isField(target) && inside) {
      // Fields keep their keys; Escape in the panel goes back to the canvas.
      if (event.key === 'Escape' && !target.closest('.dg-text-editor')) {
        handled()
        target.blur()
        root?.focus({ preventScroll: true })
      }
      return
    }
    if (target instanceof HTMLButtonElement && inside && (event.key === 'Enter' || event.key === ' ')) return
    if (event.key === ' ') {
      handled()
      if (!event.repeat) setSpaceHeld(true)
      return
    }
    const command = keyCommand(event)
    if (!command) {
      // The page's own shortcuts (save, print) wait until the editor closes; so does the browser's.
      if (hasCtrl(event)) event.preventDefault()
      if (!inside) event.stopImmediatePropagation()
      return
    }
    handled()
    if (editing) return
    const { selection } = doc.current()
    switch (command.name) {
      case 'escape':
        if (selection.shapes.length || selection.edges.length) doc.select({ shapes: [], edges: [] })
        else close()
        return
      case 'type':
        if (selection.shapes.length === 1 && selection.edges.length === 0) commands.edit(command.text)
        else if (command.text.toLowerCase() === 'v') setPanTool(false)
        return
      case 'nudge':
        commands.nudge(command.dx, command.dy)
        return
      case 'delete':
        commands.deleteSelection()
        return
      case 'lock':
        commands.toggleLock()
        return
      case 'copy':
        commands.copy()
        return
      default:
        commands[command.name]()
    }
  }
  const keyHandler = useRef(onKey)
  keyHandler.current = onKey
  const closeHandler = useRef(close)
  closeHandler.current = close

  useLayoutEffect(() => {
    // The mouse's back button closes the editor, as it closes a dialog.
    const remove = pushModal({ card: () => rootRef.current, onKey: (event) => keyHandler.current(event), cancel: () => closeHandler.current() })
    rootRef.current?.focus({ preventScroll: true })
    const onKeyUp = (event: KeyboardEvent) => {
      if (event.key === ' ') setSpaceHeld(false)
    }
    // Ctrl+wheel over the palette or panel zooms neither the page behind nor the browser.
    const root = rootRef.current
    const onWheel = (event: WheelEvent) => {
      if (!hasCtrl(event)) return
      event.preventDefault()
      event.stopPropagation()
    }
    window.addEventListener('keyup', onKeyUp)
    root?.addEventListener('wheel', onWheel, { passive: false })
    return () => {
      remove()
      window.removeEventListener('keyup', onKeyUp)
      root?.removeEventListener('wheel', onWheel)
    }
  }, [])

  // ---- text editing ----

  const saveText = (text: string) => {
    const current = editing
    setEditing(null)
    rootRef.current?.focus({ preventScroll: true })
    if (!current) return
    const { diagram } = doc.current()
    const shape = diagram.nodes.find((s) => s.id === current.id)
    if (shape) {
      if (shape.kind === 'entity') {
        const read = textToEntity(text)
        doc.apply((d) => updateShapes(d, [shape.id], { text: read.text, fields: read.fields }))
      } else if (text !== shape.text) doc.apply((d) => updateShapes(d, [shape.id], { text }))
    } else if (diagram.edges.some((e) => e.id === current.id)) doc.apply((d) => updateEdges(d, [current.id], { label: text.replace(/\s*\n\s*/g, ' ') }))
  }

  const textEditor = () => {
    if (!editing) return null
    const { diagram } = doc.state
    const shape = diagram.nodes.find((s) => s.id === editing.id)
    const common = {
      initial: editing.text,
      replacing: editing.replacing,
      onSave: saveText,
      onCancel: () => {
        setEditing(null)
        rootRef.current?.focus({ preventScroll: true })
      },
    }
    if (shape) {
      const h = shapeHeight(shape)
      const box = shape.kind === 'entity' ? { x: 0, y: 0, w: shape.w, h } : textBox(shape.kind, shape.w, h)
      const topLeft = toScreen(view, { x: shape.x + box.x, y: shape.y + box.y })
      const fontSize = (shape.style?.fontSize ?? DEFAULT_FONT_SIZE) * view.zoom
      return (
        <TextEditor
          key={editing.id}
          {...common}
          left={topLeft.x}
          top={topLeft.y}
          width={box.w * view.zoom}
          height={box.h * view.zoom}
          fontSize={Math.max(11, fontSize)}
          align={shape.kind === 'entity' ? 'left' : (shape.style?.align ?? (shape.kind === 'text' ? 'left' : 'center'))}
          multiline={shape.kind === 'entity'}
        />
      )
    }
    const edge = diagram.edges.find((e) => e.id === editing.id)
    const from = edge && diagram.nodes.find((s) => s.id === edge.from)
    const to = edge && diagram.nodes.find((s) => s.id === edge.to)
    if (!edge || !from || !to) return null
    const at = toScreen(view, routeConnector(edge, from, to).label)
    return <TextEditor key={editing.id} {...common} left={at.x - 80} top={at.y - 14} width={160} height={28} fontSize={12} align="center" multiline={false} />
  }

  // ---- menus ----

  const openToolbarMenu = (kind: ToolbarMenu, anchor: HTMLElement) => {
    const box = anchor.getBoundingClientRect()
    setMenu((m) => (m?.kind === kind ? null : { kind, x: box.left, y: box.bottom + 4 }))
  }
  const canvasBox = () => rootRef.current?.querySelector('[data-testid="diagram-canvas"]')?.getBoundingClientRect()

  return (
    <div
      ref={rootRef}
      className="dg-root dg-editor fixed inset-0 flex flex-col bg-white text-slate-900 outline-none dark:bg-slate-900 dark:text-slate-100"
      style={{ zIndex: 50 }}
      tabIndex={-1}
      role="dialog"
      aria-modal="true"
      aria-label="Diagram editor"
      data-testid="diagram-editor"
      onKeyDown={(event) => event.stopPropagation()}
    >
      <Toolbar
        doc={doc}
        commands={commands}
        zoom={view.zoom}
        panTool={panTool}
        setPanTool={setPanTool}
        route={route}
        setRoute={setRoute}
        openMenu={openToolbarMenu}
        paletteShown={paletteShown}
        togglePalette={() => {
          diagramSession.paletteShown = !paletteShown
          setPaletteShown(!paletteShown)
        }}
        panelShown={panelShown}
        togglePanel={() => {
          diagramSession.panelShown = !panelShown
          setPanelShown(!panelShown)
        }}
        onClose={close}
      />
      <div className="flex min-h-0 flex-1">
        {paletteShown && (
          <Palette
            onAdd={(item) => {
              commands.addFromPalette(item)
              // Keys go on to the new shape (typing names it), not to the palette's button.
              rootRef.current?.focus({ preventScroll: true })
            }}
          />
        )}
        <div className="relative min-w-0 flex-1 overflow-hidden">
          <Canvas
            doc={doc}
            view={view}
            setView={setView}
            panning={panTool || spaceHeld}
            route={route}
            editingId={editing?.id ?? null}
            onSize={onSize}
            onEditText={(id) => editText(id)}
            onAddHere={(at, screen) => {
              const box = canvasBox()
              setMenu({ kind: 'add', x: (box?.left ?? 0) + screen.x, y: (box?.top ?? 0) + screen.y, at })
            }}
            onContextMenu={(screen, at) => {
              const box = canvasBox()
              setMenu({ kind: 'context', x: (box?.left ?? 0) + screen.x, y: (box?.top ?? 0) + screen.y, at })
            }}
            onDropItem={(item, at) => commands.addFromPalette(item, at)}
            onAddConnected={(shape, side) => commands.addConnected(shape, side)}
            paletteItem={paletteItemByKey}
          />
          {textEditor()}
          {doc.state.diagram.nodes.length === 0 && !menu && (
            <div className="pointer-events-none absolute inset-0 flex items-center justify-center text-sm text-slate-400 dark:text-slate-500">
              Drag shapes from the left, or double-click the canvas.
            </div>
          )}
          {notice && (
            <div role="status" data-testid="diagram-notice" className="absolute bottom-4 left-1/2 -translate-x-1/2 rounded-lg bg-slate-900/90 px-3 py-1.5 text-sm text-white shadow-lg dark:bg-slate-100/90 dark:text-slate-900">
              {notice}
            </div>
          )}
        </div>
        {panelShown && (
          <PropertiesPanel
            doc={doc}
            commands={commands}
            onHide={() => {
              diagramSession.panelShown = false
              setPanelShown(false)
            }}
          />
        )}
      </div>
      {menu && (
        <EditorMenu
          menu={menu}
          doc={doc}
          commands={commands}
          onClose={() => setMenu(null)}
          onAddHere={(at, x, y) => setMenu({ kind: 'add', x, y, at })}
        />
      )}
    </div>
  )
}
