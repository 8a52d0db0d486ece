// A picture in the page: shown from the assets folder, resized by its corners, rotated with
// snapping, cropped and resampled into new stored files, and (signatures) dragged anywhere.

import { NodeViewWrapper, type NodeViewProps } from '@tiptap/react'
import { useRef, useState, type PointerEvent as ReactPointerEvent } from 'react'
import { backend } from '../../shell/backend'
import { assetSrc, fileName, useAssetsDir } from '../saving/assets'
import { clampWidth, regionFrom, scaledOffset, snapAngle, toNatural, type Region } from './imageMath'
import { pageZoom, useEditorServices } from '../services'
import { canvasPng, drawPart, loadImage } from './canvasImage'
import { useFloatingBeside } from '../menus/useFloatingBeside'

const CORNERS = ['nw', 'ne', 'sw', 'se'] as const
type Corner = (typeof CORNERS)[number]

const toolButton =
  'rounded px-1.5 py-0.5 text-xs text-slate-700 hover:bg-slate-100 disabled:opacity-50 dark:text-slate-200 dark:hover:bg-slate-700'

/** Follows the pointer until it is released. */
function track(event: ReactPointerEvent, onMove: (e: PointerEvent) => void, onUp?: (e: PointerEvent) => void): void {
  event.preventDefault()
  event.stopPropagation()
  const move = (e: PointerEvent) => onMove(e)
  const up = (e: PointerEvent) => {
    window.removeEventListener('pointermove', move)
    window.removeEventListener('pointerup', up)
    onUp?.(e)
  }
  window.addEventListener('pointermove', move)
  window.addEventListener('pointerup', up)
}

export function ImageView({ node, updateAttributes, deleteNode, selected, editor, getPos }: NodeViewProps) {
  const { src, alt, width, rotate, dx, dy, refW } = node.attrs as {
    src: string
    alt: string
    width: number | null
    rotate: number
    dx: number
    dy: number
    refW: number
  }
  const dir = useAssetsDir()
  const { reportError } = useEditorServices()
  const url = assetSrc(src, dir)
  const imgRef = useRef<HTMLImageElement>(null)
  const wrapperRef = useRef<HTMLDivElement>(null)
  const pictureRef = useRef<HTMLDivElement>(null)
  const toolsRef = useRef<HTMLDivElement>(null)
  const [failed, setFailed] = useState(false)
  const [liveWidth, setLiveWidth] = useState<number | null>(null)
  const [liveAngle, setLiveAngle] = useState<number | null>(null)
  const [crop, setCrop] = useState<{ region: Region | null; busy: boolean } | null>(null)
  const [busy, setBusy] = useState(false)
  const editable = editor.isEditable
  const isSignature = src.includes('signature')
  const pageWidth = editor.view.dom.clientWidth
  const shownDx = scaledOffset(dx, refW, pageWidth)
  const shownDy = scaledOffset(dy, refW, pageWidth)
  const angle = liveAngle ?? rotate
  const shownWidth = liveWidth ?? width

  const tools = selected && editable && !crop
  useFloatingBeside({
    editor,
    active: tools || !!crop,
    bar: toolsRef,
    frame: () => wrapperRef.current,
    block: () => pictureRef.current,
    scroller: () => editor.view.dom.closest<HTMLElement>('[data-zoom-scroll]'),
    avoidCaret: false,
    // The rotate handle sits above the picture.
    prefer: 'below',
  })

  if (failed || url === null) {
    return (
      <NodeViewWrapper className="image-node my-2" data-drag-handle>
        <div className="inline-flex items-center gap-2 rounded-md border border-dashed border-slate-300 px-3 py-2 text-sm text-slate-500 dark:border-slate-600 dark:text-slate-400">
          {url === null ? 'Loading picture…' : `${fileName(src)} source not found`}
        </div>
      </NodeViewWrapper>
    )
  }

  const startResize = (corner: Corner) => (event: ReactPointerEvent) => {
    const img = imgRef.current
    if (!img) return
    const startX = event.clientX
    const startWidth = img.getBoundingClientRect().width / pageZoom()
    const sign = corner.endsWith('e') ? 1 : -1
    let next = startWidth
    track(
      event,
      (e) => {
        next = clampWidth(startWidth + (sign * (e.clientX - startX)) / pageZoom())
        setLiveWidth(next)
      },
      () => {
        setLiveWidth(null)
        updateAttributes({ width: next })
      },
    )
  }

  const startRotate = (event: ReactPointerEvent) => {
    const img = imgRef.current
    if (!img) return
    const box = img.getBoundingClientRect()
    const cx = box.left + box.width / 2
    const cy = box.top + box.height / 2
    let next = rotate
    track(
      event,
      (e) => {
        const raw = (Math.atan2(e.clientY - cy, e.clientX - cx) * 180) / Math.PI + 90
        next = snapAngle(raw, { shift: e.shiftKey, alt: e.altKey })
        setLiveAngle(next)
      },
      () => {
        setLiveAngle(null)
        updateAttributes({ rotate: next })
      },
    )
  }

  const startMoveSignature = (event: ReactPointerEvent) => {
    if (!editable) return
    const startX = event.clientX
    const startY = event.clientY
    const zoom = pageZoom()
    const baseDx = shownDx
    const baseDy = shownDy
    const width = editor.view.dom.clientWidth
    let moved = false
    track(
      event,
      (e) => {
        moved ||= Math.abs(e.clientX - startX) + Math.abs(e.clientY - startY) > 2
        if (!moved) return
        updateAttributes({
          dx: Math.round(baseDx + (e.clientX - startX) / zoom),
          dy: Math.round(baseDy + (e.clientY - startY) / zoom),
          refW: Math.round(width),
        })
      },
      () => {
        // A click without a drag selects the signature, for its tools.
        const pos = getPos()
        if (!moved && typeof pos === 'number') editor.chain().focus().setNodeSelection(pos).run()
      },
    )
  }

  /** Stores a canvas as a new PNG and shows it in place of the old file. */
  const storeCanvas = async (canvas: HTMLCanvasElement, attrs: Record<string, unknown>) => {
    const bytes = await canvasPng(canvas)
    const path = await backend.saveAsset(bytes, 'png')
    updateAttributes({ ...attrs, src: path })
  }

  const resample = async () => {
    const img = imgRef.current
    if (!img || !url) return
    setBusy(true)
    try {
      const source = await loadImage(url)
      const target = Math.min(img.clientWidth, source.naturalWidth)
      const height = (source.naturalHeight * target) / source.naturalWidth
      await storeCanvas(drawPart(source, 0, 0, source.naturalWidth, source.naturalHeight, target, height), { width: Math.round(target) })
    } catch (error) {
      reportError(error)
    } finally {
      setBusy(false)
    }
  }

  const applyCrop = async () => {
    const img = imgRef.current
    const region = crop?.region
    if (!img || !url || !region) return
    setCrop({ region, busy: true })
    try {
      const source = await loadImage(url)
      const part = toNatural(region, img.clientWidth, source.naturalWidth)
      const canvas = drawPart(source, part.x, part.y, part.w, part.h, part.w, part.h)
      await storeCanvas(canvas, { width: Math.round(Math.min(region.w, part.w)), rotate: 0 })
      setCrop(null)
    } catch (error) {
      reportError(error)
      setCrop({ region, busy: false })
    }
  }

  const startCropDrag = (event: ReactPointerEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect()
    const zoom = pageZoom()
    const ax = (event.clientX - box.left) / zoom
    const ay = (event.clientY - box.top) / zoom
    track(event, (e) => {
      const region = regionFrom(ax, ay, (e.clientX - box.left) / zoom, (e.clientY - box.top) / zoom)
      // A region under 8 × 8 px is taken as a stray click.
      setCrop({ region: region.w < 8 || region.h < 8 ? null : region, busy: false })
    })
  }

  const transform = [shownDx || shownDy ? `translate(${shownDx}px, ${shownDy}px)` : '', angle ? `rotate(${angle}deg)` : '']
    .filter(Boolean)
    .join(' ')

  return (
    <NodeViewWrapper ref={wrapperRef} className="image-node relative my-2" data-testid="image-node">
      <div ref={pictureRef} className="relative inline-block max-w-full" style={{ transform: transform || undefined, zIndex: isSignature && (dx || dy) ? 5 : undefined }}>
        <img
          ref={imgRef}
          src={url}
          alt={alt}
          draggable={false}
          onError={() => setFailed(true)}
          onPointerDown={isSignature ? startMoveSignature : undefined}
          title={isSignature && editable ? 'Drag to move the signature — place it on top of anything' : undefined}
          className={`block max-w-none ${selected && editable ? 'outline-2 outline-accent-500' : ''} ${isSignature && editable ? 'cursor-move' : ''}`}
          style={{ width: shownWidth ? `${shownWidth}px` : undefined, maxWidth: shownWidth ? undefined : '100%' }}
          data-drag-handle={isSignature ? undefined : ''}
        />
        {tools &&
          CORNERS.map((corner) => (
            <span
              key={corner}
              data-testid={`resize-${corner}`}
              onPointerDown={startResize(corner)}
              className={`absolute h-3 w-3 rounded-sm border border-white bg-accent-600 shadow ${
                corner === 'nw' ? '-left-1.5 -top-1.5 cursor-nwse-resize' : ''
              }${corner === 'ne' ? '-right-1.5 -top-1.5 cursor-nesw-resize' : ''}${
                corner === 'sw' ? '-bottom-1.5 -left-1.5 cursor-nesw-resize' : ''
              }${corner === 'se' ? '-bottom-1.5 -right-1.5 cursor-nwse-resize' : ''}`}
            />
          ))}
        {tools && (
          <>
            <span
              onPointerDown={startRotate}
              title="Drag to rotate (hold Shift to snap)"
              data-testid="rotate-handle"
              className="absolute -top-8 left-1/2 h-4 w-4 -translate-x-1/2 cursor-grab rounded-full border-2 border-accent-600 bg-white"
            />
            {liveAngle !== null && (
              <span
                className={`pointer-events-none absolute inset-x-0 top-1/2 h-px ${liveAngle % 90 === 0 ? 'bg-green-500' : 'bg-accent-400'}`}
              />
            )}
            {liveWidth !== null && (
              <span className="absolute right-1 top-1 rounded bg-slate-900/75 px-1.5 py-0.5 text-xs text-white" data-testid="resize-size">
                {liveWidth} px
              </span>
            )}
          </>
        )}
        {crop && (
          <div className="absolute inset-0 cursor-crosshair bg-slate-900/30" onPointerDown={startCropDrag} data-testid="crop-area">
            {crop.region && (
              <div
                className="absolute border-2 border-white shadow-[0_0_0_9999px_rgba(15,23,42,0.45)]"
                style={{ left: crop.region.x, top: crop.region.y, width: crop.region.w, height: crop.region.h }}
              />
            )}
          </div>
        )}
      </div>
      {/* The tools float beside the picture (below it, or above when there is no room), where
          it is shown after moving or turning: selecting it never moves the page. */}
      {tools && (
        <div ref={toolsRef} style={{ visibility: 'hidden' }} data-testid="image-tools" className="no-print absolute z-20 flex w-fit max-w-full flex-wrap items-center gap-1 rounded-md border border-slate-200 bg-white px-1 py-0.5 text-xs shadow-sm dark:border-slate-700 dark:bg-slate-800" contentEditable={false}>
          <button type="button" className={toolButton} onClick={() => updateAttributes({ rotate: (rotate + 90) % 360 })}>
            ⟳ 90°
          </button>
          <button type="button" className={toolButton} onClick={() => setCrop({ region: null, busy: false })}>
            Crop
          </button>
          <button type="button" className={toolButton} disabled={busy} title="Resample to current size (reduces resolution)" onClick={() => void resample()}>
            {busy ? 'Working…' : 'Resample'}
          </button>
          <button
            type="button"
            className={toolButton}
            title="Reset size, rotation & position"
            onClick={() => updateAttributes({ width: null, rotate: 0, dx: 0, dy: 0, refW: 0 })}
          >
            Reset
          </button>
          <button type="button" className={`${toolButton} text-red-600 dark:text-red-400`} title="Delete image" onClick={() => deleteNode()}>
            ✕
          </button>
        </div>
      )}
      {crop && (
        <div ref={toolsRef} style={{ visibility: 'hidden' }} className="no-print absolute z-20 flex items-center gap-2 rounded-md border border-slate-200 bg-white px-2 py-0.5 text-xs shadow-sm dark:border-slate-700 dark:bg-slate-800" contentEditable={false}>
          <span className="text-slate-500 dark:text-slate-400">Drag a region, then apply</span>
          <button type="button" className={toolButton} disabled={!crop.region || crop.busy} onClick={() => void applyCrop()}>
            {crop.busy ? 'Working…' : 'Apply'}
          </button>
          <button type="button" className={toolButton} disabled={crop.busy} onClick={() => setCrop(null)}>
            Cancel
          </button>
        </div>
      )}
    </NodeViewWrapper>
  )
}
