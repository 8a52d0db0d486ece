// "Draw your signature": a transparent drawing area; the drawing is cut to its ink and stored as
// a picture, for reuse or for this page only, and inserted at the caret. Saved signatures are
// offered above the drawing area.

import type { Editor } from '@tiptap/core'
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react'
import { assetSrc, fileName, useAssetsDir } from '../../editor/saving/assets'
import { canvasPng } from '../../editor/nodeviews/canvasImage'
import { insertPicture } from '../../editor/saving/pictures'
import { backend } from '../../shell/backend'
import { CloseButton, DIALOG_BUTTON, DIALOG_PRIMARY_BUTTON, DialogFooter, ModalFrame } from '../../shell/Modal'
import { TrashSmallIcon } from '../icons'
import { useAssetList } from '../tabs/uploads'
import { inkBox } from './signatureInk'
import '../panels.css'

const WIDTH = 480
const HEIGHT = 200
const PEN = { width: 2.5, colour: '#1e293b' }
const MARGIN = 6

/** The drawing cut to its ink plus a margin, as a new canvas; null when nothing was drawn. */
function cropToInk(canvas: HTMLCanvasElement): HTMLCanvasElement | null {
  const ctx = canvas.getContext('2d')!
  const { data } = ctx.getImageData(0, 0, canvas.width, canvas.height)
  const box = inkBox(canvas.width, canvas.height, (x, y) => data[(y * canvas.width + x) * 4 + 3], Math.round(MARGIN * window.devicePixelRatio))
  if (!box) return null
  const out = document.createElement('canvas')
  out.width = box.width
  out.height = box.height
  out.getContext('2d')!.drawImage(canvas, box.x, box.y, box.width, box.height, 0, 0, box.width, box.height)
  return out
}

export default function SignatureDialog({ editor, onClose, reportError }: { editor: Editor; onClose: () => void; reportError: (e: unknown) => void }) {
  const canvas = useRef<HTMLCanvasElement>(null)
  const [drawn, setDrawn] = useState(false)
  const [keep, setKeep] = useState(true)
  const [busy, setBusy] = useState(false)
  const { paths: saved, reload } = useAssetList('signatures')
  const dir = useAssetsDir()

  // A canvas of device pixels, drawn on in CSS pixels.
  useEffect(() => {
    const el = canvas.current
    if (!el) return
    const ratio = window.devicePixelRatio || 1
    el.width = Math.round(WIDTH * ratio)
    el.height = Math.round(HEIGHT * ratio)
    const ctx = el.getContext('2d')!
    ctx.scale(ratio, ratio)
    ctx.lineWidth = PEN.width
    ctx.lineCap = 'round'
    ctx.lineJoin = 'round'
    ctx.strokeStyle = PEN.colour
  }, [])

  const draw = (event: ReactPointerEvent<HTMLCanvasElement>) => {
    if (event.button !== 0) return
    const el = event.currentTarget
    const ctx = el.getContext('2d')!
    const box = el.getBoundingClientRect()
    // The dialog may be shown zoomed: pointer positions go back to the canvas's own pixels.
    const at = (e: { clientX: number; clientY: number }) => [((e.clientX - box.left) * WIDTH) / box.width, ((e.clientY - box.top) * HEIGHT) / box.height] as const
    el.setPointerCapture(event.pointerId)
    let [x, y] = at(event)
    ctx.beginPath()
    ctx.arc(x, y, PEN.width / 2, 0, Math.PI * 2)
    ctx.fillStyle = PEN.colour
    ctx.fill()
    setDrawn(true)
    const move = (e: PointerEvent) => {
      const [nx, ny] = at(e)
      ctx.beginPath()
      ctx.moveTo(x, y)
      ctx.lineTo(nx, ny)
      ctx.stroke()
      ;[x, y] = [nx, ny]
    }
    const up = () => {
      el.removeEventListener('pointermove', move)
      el.removeEventListener('pointerup', up)
      el.removeEventListener('pointercancel', up)
    }
    el.addEventListener('pointermove', move)
    el.addEventListener('pointerup', up)
    el.addEventListener('pointercancel', up)
  }

  const clear = () => {
    const el = canvas.current!
    el.getContext('2d')!.clearRect(0, 0, WIDTH, HEIGHT)
    setDrawn(false)
  }

  const insert = async () => {
    const cropped = canvas.current && cropToInk(canvas.current)
    if (!cropped) return
    setBusy(true)
    try {
      const bytes = await canvasPng(cropped)
      const path = keep ? await backend.saveAsset(bytes, 'png', null, 'signatures') : await backend.saveAsset(bytes, 'png', `signature-${crypto.randomUUID()}`)
      onClose()
      insertPicture(editor, path)
    } catch (error) {
      reportError(error)
      setBusy(false)
    }
  }

  const removeSaved = (path: string) => void backend.deleteSignature(fileName(path)).catch(reportError).then(reload)

  return (
    <ModalFrame label="Draw your signature" testId="signature-dialog" onCancel={onClose} className="w-full max-w-[33rem]">
      <div className="flex items-center px-5 pb-1 pt-4">
        <h2 className="flex-1 text-base font-semibold">Draw your signature</h2>
        <CloseButton label="Close" onClick={onClose} />
      </div>
      <div className="px-5 pb-3 text-sm">
        {saved !== null && saved.length > 0 && (
          <div className="mb-3">
            <div className="mb-1 text-xs font-medium text-slate-500 dark:text-slate-400">Saved signatures</div>
            <div className="flex flex-wrap gap-2">
              {saved.map((path) => (
                <div key={path} className="group relative">
                  <button
                    type="button"
                    title="Insert this saved signature"
                    onClick={() => {
                      onClose()
                      insertPicture(editor, path)
                    }}
                    className="signature-canvas flex h-12 w-24 items-center justify-center rounded-md border border-slate-200 p-1 hover:ring-2 hover:ring-accent-400 dark:border-slate-700"
                    data-testid="saved-signature"
                  >
                    {dir !== null && <img src={assetSrc(path, dir) ?? ''} alt="Saved signature" className="max-h-full max-w-full" />}
                  </button>
                  <button
                    type="button"
                    title="Delete this saved signature"
                    aria-label="Delete this saved signature"
                    onClick={() => removeSaved(path)}
                    className="absolute -right-1.5 -top-1.5 rounded-full bg-white p-0.5 text-red-600 opacity-0 shadow group-hover:opacity-100 focus:opacity-100 dark:bg-slate-800 dark:text-red-400"
                  >
                    <TrashSmallIcon />
                  </button>
                </div>
              ))}
            </div>
          </div>
        )}
        <canvas
          ref={canvas}
          onPointerDown={draw}
          style={{ width: WIDTH, height: HEIGHT, touchAction: 'none' }}
          className="signature-canvas block max-w-full cursor-crosshair rounded-lg border border-slate-300 dark:border-slate-600"
          data-testid="signature-canvas"
          aria-label="Signature drawing area"
        />
        <p className="mt-2 text-xs text-slate-500 dark:text-slate-400">The background is transparent — the signature overlays the page like real ink.</p>
        <label className="mt-2 flex items-center gap-1.5 text-sm text-slate-700 dark:text-slate-200">
          <input type="checkbox" checked={keep} onChange={(event) => setKeep(event.target.checked)} />
          Save for reuse
        </label>
      </div>
      <DialogFooter>
        <button type="button" className={DIALOG_BUTTON} onClick={clear} disabled={!drawn || busy}>
          Clear
        </button>
        <button type="button" className={DIALOG_BUTTON} onClick={onClose}>
          Cancel
        </button>
        <button type="button" className={DIALOG_PRIMARY_BUTTON} onClick={() => void insert()} disabled={!drawn || busy}>
          {busy ? 'Inserting…' : 'Insert'}
        </button>
      </DialogFooter>
    </ModalFrame>
  )
}
