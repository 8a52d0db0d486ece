// A diagram in the page: the drawing fitted into the block, resize handles and the way into
// the full-screen editor while the block is selected, and the editor itself while it is open.

import { NodeViewWrapper, type NodeViewProps } from '@tiptap/react'
import type { Editor } from '@tiptap/core'
import { Suspense, lazy, useEffect, useRef, useState, useSyncExternalStore, type PointerEvent as ReactPointerEvent } from 'react'
import { createPortal } from 'react-dom'
import { pageZoom, useEditorServices } from '../../editor/services'
import { backend } from '../../shell/backend'
import { normalizeDiagram, type Diagram } from '../model'
import { DIAGRAM_OPEN_EVENT, type DiagramOpenDetail } from './blockExtension'
import { blockSize, resizeBlock, withBlockSize, type BlockEdge, type BlockSize } from './blockSize'
import '../diagrams.css'
import './block.css'

const InlineDrawing = lazy(() => import('./InlineDrawing'))
const DiagramEditor = lazy(() => import('../editor/DiagramEditor'))

const EDGES: { edge: BlockEdge; className: string }[] = [
  { edge: 'left', className: 'dg-handle-left' },
  { edge: 'right', className: 'dg-handle-right' },
  { edge: 'bottom', className: 'dg-handle-bottom' },
  { edge: 'corner', className: 'dg-handle-corner' },
]

/**
 * Whether the page can be edited now: the page turns editing on once it has loaded and off in
 * preview, which a node view is not told of, so it watches the document's editable flag.
 */
function useEditable(editor: Editor): boolean {
  return useSyncExternalStore(
    (notify) => {
      const observer = new MutationObserver(notify)
      observer.observe(editor.view.dom, { attributes: true, attributeFilter: ['contenteditable'] })
      return () => observer.disconnect()
    },
    () => editor.isEditable,
  )
}

export function DiagramBlockView({ node, updateAttributes, deleteNode, selected, editor, getPos }: NodeViewProps) {
  const diagram = node.attrs.data as Diagram
  const [open, setOpen] = useState(false)
  const [liveSize, setLiveSize] = useState<BlockSize | null>(null)
  const { reportError } = useEditorServices()
  const editable = useEditable(editor)
  const size = liveSize ?? blockSize(diagram)
  const latest = useRef({ getPos, editable })
  latest.current = { getPos, editable }

  useEffect(() => {
    const onOpen = (event: Event) => {
      const { pos } = (event as CustomEvent<DiagramOpenDetail>).detail
      if (latest.current.editable && latest.current.getPos() === pos) setOpen(true)
    }
    window.addEventListener(DIAGRAM_OPEN_EVENT, onOpen)
    return () => window.removeEventListener(DIAGRAM_OPEN_EVENT, onOpen)
  }, [])

  const startResize = (edge: BlockEdge) => (event: ReactPointerEvent) => {
    event.preventDefault()
    event.stopPropagation()
    const start = blockSize(diagram)
    const zoom = pageZoom()
    const [x0, y0] = [event.clientX, event.clientY]
    let next = start
    const move = (e: PointerEvent) => {
      next = resizeBlock(start, edge, (e.clientX - x0) / zoom, (e.clientY - y0) / zoom)
      setLiveSize(next)
    }
    const up = () => {
      window.removeEventListener('pointermove', move)
      window.removeEventListener('pointerup', up)
      setLiveSize(null)
      // One step in the page's history per resize.
      if (next !== start) updateAttributes({ data: withBlockSize(diagram, next) })
    }
    window.addEventListener('pointermove', move)
    window.addEventListener('pointerup', up)
  }

  const close = () => {
    setOpen(false)
    // Back in the page, the block stays selected.
    const pos = getPos()
    if (typeof pos === 'number') editor.chain().setNodeSelection(pos).focus(undefined, { scrollIntoView: false }).run()
  }

  const insertImageBelow = async (png: Blob) => {
    const path = await backend.saveAsset(new Uint8Array(await png.arrayBuffer()), 'png')
    const pos = getPos()
    if (typeof pos !== 'number') return
    editor
      .chain()
      .insertContentAt(pos + editor.state.doc.nodeAt(pos)!.nodeSize, { type: 'image', attrs: { src: path, alt: 'Diagram' } })
      .run()
  }

  const empty = diagram.nodes.length === 0
  return (
    <NodeViewWrapper className="diagram-block my-3" data-testid="diagram-block" style={{ marginLeft: size.x, width: size.width, maxWidth: `calc(100% - ${size.x}px)` }}>
      <div
        className={`dg-root dg-block relative overflow-hidden rounded-lg border border-slate-200 dark:border-slate-700 ${selected ? 'dg-selected' : ''}`}
        style={{ height: size.height }}
        contentEditable={false}
        onDoubleClick={(event) => {
          if (!editable) return
          event.preventDefault()
          setOpen(true)
        }}
      >
        {empty ? (
          <div className="flex h-full items-center justify-center text-sm text-slate-400 dark:text-slate-500">Empty diagram</div>
        ) : (
          <Suspense fallback={null}>
            <InlineDrawing diagram={diagram} width={size.width} height={size.height} />
          </Suspense>
        )}
        {open && (
          <div className="no-print absolute inset-0 flex items-center justify-center bg-white/80 text-sm font-medium text-slate-600 dark:bg-slate-900/80 dark:text-slate-300">
            Editing in full screen — Esc to return
          </div>
        )}
        {editable && selected && !open && (
          <button
            type="button"
            className="no-print absolute top-2 right-2 rounded-md border border-slate-200 bg-white/95 px-2 py-1 text-xs font-medium text-slate-700 shadow-sm hover:bg-slate-50 dark:border-slate-600 dark:bg-slate-800/95 dark:text-slate-200 dark:hover:bg-slate-700"
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => setOpen(true)}
          >
            Edit in full screen
          </button>
        )}
      </div>
      {editable &&
        selected &&
        !open &&
        EDGES.map(({ edge, className }) => (
          <div key={edge} className={`dg-handle no-print ${className}`} title="Drag to resize" contentEditable={false} onPointerDown={startResize(edge)} data-testid={`diagram-resize-${edge}`} />
        ))}
      {liveSize && (
        <div className="dg-size-tip no-print" contentEditable={false}>
          {liveSize.width} × {liveSize.height}
        </div>
      )}
      {open &&
        createPortal(
          <Suspense fallback={null}>
            <DiagramEditor
              initial={normalizeDiagram(diagram)}
              onChange={(next) => updateAttributes({ data: next })}
              onClose={close}
              onDelete={() => {
                setOpen(false)
                deleteNode()
                editor.commands.focus()
              }}
              onInsertImage={insertImageBelow}
              reportError={reportError}
            />
          </Suspense>,
          document.body,
        )}
    </NodeViewWrapper>
  )
}
