// Every command of the full-screen editor, shared by its keys, toolbar, menus and panel.

import { useRef } from 'react'
import { confirmDialog } from '../../shell/dialogs'
import type { PaletteItem, RelationshipPair } from '../catalogue'
import {
  PASTE_OFFSET,
  addConnectedCopy,
  addShape,
  align,
  bringToFront,
  copySelection,
  copyStyle,
  deleteSelection,
  distribute,
  group,
  insertGroup,
  moveShapes,
  offsetToPoint,
  pasteClip,
  pasteStyle,
  reverseConnectors,
  rotateShapes,
  selectAll,
  sendToBack,
  setEnd,
  setPair,
  swapEnds,
  toggleLock,
  turnInto,
  ungroup,
  type Alignment,
} from '../edit'
import { shapesBounds, type Point } from '../geometry'
import { arrange as arrangeShapes, type LayoutKind } from '../layout'
import type { Diagram, Marker, Route, ShapeKind } from '../model'
import type { Template } from '../templates'
import {
  FIT_MARGIN,
  FIT_MAX_ZOOM,
  SELECTION_MARGIN,
  SELECTION_MAX_ZOOM,
  ZOOM_STEP,
  fitView,
  viewCenter,
  zoomAbout,
  type Size,
  type View,
} from '../view'
import { contentBounds, diagramSvg, svgToPng } from '../drawing/exportImage'
import { diagramSession } from './session'
import type { DiagramDoc } from './useDiagramDoc'

export const NOTICE_MS = 2800

export interface EditorContext {
  doc: DiagramDoc
  view: () => View
  size: () => Size
  setView: (view: View) => void
  route: () => Route
  notify: (text: string) => void
  editText: (id: string, replaceWith?: string) => void
  onInsertImage: (png: Blob) => Promise<void>
  onDelete: () => void
  reportError: (error: unknown) => void
}

export type EditorCommands = ReturnType<typeof makeCommands>

/** The commands, made once; they read the latest state through the context's getters. */
export function useEditorCommands(context: EditorContext): EditorCommands {
  const latest = useRef(context)
  latest.current = context
  const commands = useRef<EditorCommands | null>(null)
  commands.current ??= makeCommands(() => latest.current)
  return commands.current
}

function makeCommands(ctx: () => EditorContext) {
  const state = () => ctx().doc.current()
  const apply = (change: (d: Diagram) => Diagram, kind?: string) => ctx().doc.apply(change, { kind })
  const selectedShapes = () => state().selection.shapes
  const selectedEdges = () => state().selection.edges

  const fit = () => {
    const c = ctx()
    c.setView(fitView(contentBounds(state().diagram), c.size(), FIT_MARGIN, FIT_MAX_ZOOM))
  }

  const commands = {
    undo: () => ctx().doc.undo(),
    redo: () => ctx().doc.redo(),

    // ---- adding ----
    addFromPalette(item: PaletteItem, at?: Point) {
      const c = ctx()
      const center = at ?? viewCenter(c.view(), c.size())
      const { diagram, id } = addShape(state().diagram, item, center, !at)
      c.doc.commit(state().diagram, diagram, { select: { shapes: [id], edges: [] } })
    },
    addConnected(shapeId: string, side: 'n' | 'e' | 's' | 'w') {
      const c = ctx()
      const made = addConnectedCopy(state().diagram, shapeId, side, c.route())
      if (made) c.doc.commit(state().diagram, made.diagram, { select: { shapes: [made.id], edges: [] } })
    },
    addRight() {
      const shapes = selectedShapes()
      if (shapes.length === 1 && selectedEdges().length === 0) commands.addConnected(shapes[0], 'e')
    },
    insertTemplate(template: Template) {
      const c = ctx()
      const placed = insertGroup(state().diagram, template.build(), viewCenter(c.view(), c.size()))
      c.doc.commit(state().diagram, placed.diagram, { select: placed.selection })
    },

    // ---- clipboard ----
    copy() {
      const clip = copySelection(state().diagram, state().selection)
      if (!clip) return false
      diagramSession.clip = clip
      diagramSession.pastes = 0
      return true
    },
    cut() {
      if (commands.copy()) commands.deleteSelection()
    },
    paste(at?: Point) {
      const clip = diagramSession.clip
      if (!clip) return
      const d = state().diagram
      let offset: Point
      if (at) offset = offsetToPoint(clip, at, d.grid)
      else {
        diagramSession.pastes += 1
        offset = { x: PASTE_OFFSET * diagramSession.pastes, y: PASTE_OFFSET * diagramSession.pastes }
      }
      const pasted = pasteClip(d, clip, offset)
      ctx().doc.commit(d, pasted.diagram, { select: pasted.selection })
    },
    duplicate() {
      const d = state().diagram
      const clip = copySelection(d, state().selection)
      if (!clip) return
      const pasted = pasteClip(d, clip, { x: PASTE_OFFSET, y: PASTE_OFFSET })
      ctx().doc.commit(d, pasted.diagram, { select: pasted.selection })
    },
    deleteSelection() {
      apply((d) => deleteSelection(d, state().selection))
    },
    selectAll() {
      ctx().doc.select(selectAll(state().diagram))
    },

    // ---- arranging ----
    group: () => apply((d) => group(d, selectedShapes())),
    ungroup: () => apply((d) => ungroup(d, selectedShapes())),
    toggleLock: () => apply((d) => toggleLock(d, selectedShapes())),
    rotate: (degrees: number) => apply((d) => rotateShapes(d, selectedShapes(), degrees)),
    toFront: () => apply((d) => bringToFront(d, selectedShapes())),
    toBack: () => apply((d) => sendToBack(d, selectedShapes())),
    align: (how: Alignment) => apply((d) => align(d, selectedShapes(), how)),
    distribute: (axis: 'x' | 'y') => apply((d) => distribute(d, selectedShapes(), axis)),
    nudge: (dx: number, dy: number) => apply((d) => moveShapes(d, selectedShapes(), dx, dy), 'nudge'),
    turnInto: (kind: ShapeKind) => apply((d) => turnInto(d, selectedShapes(), kind)),
    arrange(kind: LayoutKind) {
      const d = state().diagram
      const ids = selectedShapes().length >= 2 ? selectedShapes() : d.nodes.map((s) => s.id)
      apply((current) => arrangeShapes(current, ids, kind))
      fit()
    },

    // ---- style ----
    copyStyle() {
      const shape = state().diagram.nodes.find((s) => s.id === selectedShapes()[0])
      if (!shape) return
      diagramSession.style = copyStyle(shape)
      ctx().notify('Style copied — select shapes and paste it')
    },
    pasteStyle() {
      const copied = diagramSession.style
      if (copied) apply((d) => pasteStyle(d, selectedShapes(), copied))
    },

    // ---- connectors ----
    reverse: () => apply((d) => reverseConnectors(d, selectedEdges())),
    swapEnds: () => apply((d) => swapEnds(d, selectedEdges())),
    setEnd: (end: 'start' | 'end', marker: Marker, text?: string) => apply((d) => setEnd(d, selectedEdges(), end, marker, text)),
    setPair: (pair: RelationshipPair) => apply((d) => setPair(d, selectedEdges(), pair)),

    // ---- text ----
    edit(replaceWith?: string) {
      const { shapes, edges } = state().selection
      if (shapes.length === 1 && edges.length === 0) ctx().editText(shapes[0], replaceWith)
      else if (edges.length === 1 && shapes.length === 0 && replaceWith === undefined) ctx().editText(edges[0])
    },

    // ---- view ----
    fit,
    zoomSelection() {
      const c = ctx()
      const shapes = state().diagram.nodes.filter((s) => selectedShapes().includes(s.id))
      const bounds = shapesBounds(shapes)
      if (bounds) c.setView(fitView(bounds, c.size(), SELECTION_MARGIN, SELECTION_MAX_ZOOM))
    },
    zoomBy(factor: number) {
      const c = ctx()
      const size = c.size()
      c.setView(zoomAbout(c.view(), c.view().zoom * factor, { x: size.width / 2, y: size.height / 2 }))
    },
    zoomIn: () => commands.zoomBy(ZOOM_STEP),
    zoomOut: () => commands.zoomBy(1 / ZOOM_STEP),
    resetZoom() {
      const c = ctx()
      const size = c.size()
      c.setView(zoomAbout(c.view(), 1, { x: size.width / 2, y: size.height / 2 }))
    },

    // ---- pictures ----
    async exportFile(format: 'svg' | 'png') {
      try {
        const svg = diagramSvg(state().diagram)
        if (!svg) return
        const blob = format === 'svg' ? new Blob([svg.text], { type: 'image/svg+xml' }) : await svgToPng(svg)
        download(blob, `diagram.${format}`)
      } catch (error) {
        ctx().reportError(error)
      }
    },
    async copyImage() {
      try {
        const svg = diagramSvg(state().diagram)
        if (!svg) throw new Error('Empty diagram')
        const png = await svgToPng(svg)
        await navigator.clipboard.write([new ClipboardItem({ 'image/png': png })])
        ctx().notify('Copied as an image')
      } catch {
        ctx().notify("Couldn't copy the image")
      }
    },
    async insertImageBelow() {
      try {
        const svg = diagramSvg(state().diagram)
        if (!svg) throw new Error('Empty diagram')
        await ctx().onInsertImage(await svgToPng(svg))
        ctx().notify('Image added below the diagram')
      } catch {
        ctx().notify("Couldn't create the image")
      }
    },

    async deleteDiagram() {
      if (state().diagram.nodes.length > 0) {
        const ok = await confirmDialog({
          title: 'Delete this diagram?',
          message: 'The whole diagram is removed from the page (Ctrl+Z in the page brings it back).',
          confirmLabel: 'Delete',
          danger: true,
        })
        if (!ok) return
      }
      ctx().onDelete()
    },
  }
  return commands
}

function download(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob)
  const link = document.createElement('a')
  link.href = url
  link.download = name
  document.body.append(link)
  link.click()
  link.remove()
  window.setTimeout(() => URL.revokeObjectURL(url), 10_000)
}
