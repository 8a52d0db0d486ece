// The text-colour and highlight menus: presets, a clear entry and a custom colour picker. They
// open on hover and close a moment after the pointer leaves, unless pinned by a click or focus.

import { useEffect, useRef, useState, type ReactNode } from 'react'
import { useEscapeCloses } from '../../shell/useEscapeCloses'
import { hsvToRgb, parseHex, rgbToHsv, toHex, type NamedColor } from './colors'

const CLOSE_DELAY_MS = 220

export interface ColorMenuProps {
  title: string
  icon: ReactNode
  presets: readonly NamedColor[]
  clearLabel: string
  current: string | null
  onPick: (hex: string) => void
  onClear: () => void
  testId: string
}

export function ColorMenu(props: ColorMenuProps) {
  const [open, setOpen] = useState(false)
  const [pinned, setPinned] = useState(false)
  const [custom, setCustom] = useState(false)
  const timer = useRef<number | undefined>(undefined)
  const box = useRef<HTMLDivElement>(null)

  useEffect(() => {
    if (!open) return
    const close = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) {
        setOpen(false)
        setPinned(false)
        setCustom(false)
      }
    }
    window.addEventListener('mousedown', close)
    return () => window.removeEventListener('mousedown', close)
  }, [open])

  const close = () => {
    setOpen(false)
    setPinned(false)
    setCustom(false)
  }
  useEscapeCloses(open, close)
  const pick = (hex: string) => {
    props.onPick(hex)
    close()
  }

  return (
    <div
      ref={box}
      className="relative"
      onMouseEnter={() => {
        window.clearTimeout(timer.current)
        setOpen(true)
      }}
      onMouseLeave={() => {
        if (pinned || box.current?.contains(document.activeElement)) return
        timer.current = window.setTimeout(() => setOpen(false), CLOSE_DELAY_MS)
      }}
    >
      <button
        type="button"
        title={props.title}
        aria-label={props.title}
        data-testid={props.testId}
        onMouseDown={(event) => event.preventDefault()}
        onClick={() => {
          setOpen(true)
          setPinned((p) => !p)
        }}
        className="flex h-8 w-8 items-center justify-center rounded-md hover:bg-slate-100 dark:hover:bg-slate-800"
      >
        {props.icon}
      </button>
      {open && (
        <div className="absolute left-0 top-9 z-40 w-56 rounded-lg border border-slate-200 bg-white p-2 shadow-xl dark:border-slate-700 dark:bg-slate-800">
          <button type="button" onMouseDown={(e) => e.preventDefault()} onClick={() => { props.onClear(); close() }} className="mb-2 w-full rounded px-2 py-1 text-left text-sm hover:bg-slate-100 dark:hover:bg-slate-700">
            {props.clearLabel}
          </button>
          <div className="grid grid-cols-8 gap-1">
            {props.presets.map((c) => (
              <button
                key={c.hex}
                type="button"
                title={c.name}
                aria-label={c.name}
                onMouseDown={(e) => e.preventDefault()}
                onClick={() => pick(c.hex)}
                className={`h-5 w-5 rounded border ${props.current?.toLowerCase() === c.hex ? 'ring-2 ring-accent-500' : 'border-slate-300 dark:border-slate-600'}`}
                style={{ background: c.hex }}
              />
            ))}
          </div>
          {custom ? (
            <CustomColor initial={props.current ?? '#2563eb'} onApply={pick} />
          ) : (
            <button type="button" onClick={() => { setCustom(true); setPinned(true) }} className="mt-2 w-full rounded px-2 py-1 text-left text-sm hover:bg-slate-100 dark:hover:bg-slate-700">
              Custom color…
            </button>
          )}
        </div>
      )}
    </div>
  )
}

function CustomColor({ initial, onApply }: { initial: string; onApply: (hex: string) => void }) {
  const [hsv, setHsv] = useState(() => rgbToHsv(parseHex(initial) ?? { r: 37, g: 99, b: 235 }))
  const rgb = hsvToRgb(hsv)
  const hex = toHex(rgb)
  const [hexText, setHexText] = useState(hex)
  useEffect(() => setHexText(hex), [hex])

  const dragIn = (event: React.PointerEvent<HTMLDivElement>, apply: (x: number, y: number) => void) => {
    const box = event.currentTarget.getBoundingClientRect()
    const at = (e: { clientX: number; clientY: number }) =>
      apply(Math.min(1, Math.max(0, (e.clientX - box.left) / box.width)), Math.min(1, Math.max(0, (e.clientY - box.top) / box.height)))
    at(event)
    const move = (e: PointerEvent) => at(e)
    const up = () => {
      window.removeEventListener('pointermove', move)
      window.removeEventListener('pointerup', up)
    }
    window.addEventListener('pointermove', move)
    window.addEventListener('pointerup', up)
  }

  const setChannel = (channel: 'r' | 'g' | 'b', text: string) => {
    const value = Math.min(255, Math.max(0, Number.parseInt(text, 10) || 0))
    setHsv(rgbToHsv({ ...rgb, [channel]: value }))
  }
  const onEnter = (event: React.KeyboardEvent) => {
    if (event.key === 'Enter') {
      event.preventDefault()
      onApply(hex)
    }
  }

  return (
    <div className="mt-2 flex flex-col gap-2" data-testid="custom-color">
      <div
        className="relative h-28 cursor-crosshair rounded"
        style={{ background: `linear-gradient(to top, #000, transparent), linear-gradient(to right, #fff, hsl(${hsv.h} 100% 50%))` }}
        onPointerDown={(e) => dragIn(e, (x, y) => setHsv((c) => ({ ...c, s: x, v: 1 - y })))}
      >
        <span className="absolute h-3 w-3 -translate-x-1/2 -translate-y-1/2 rounded-full border-2 border-white shadow" style={{ left: `${hsv.s * 100}%`, top: `${(1 - hsv.v) * 100}%` }} />
      </div>
      <div
        className="relative h-3 cursor-pointer rounded"
        style={{ background: 'linear-gradient(to right, #f00, #ff0, #0f0, #0ff, #00f, #f0f, #f00)' }}
        onPointerDown={(e) => dragIn(e, (x) => setHsv((c) => ({ ...c, h: Math.min(359.9, x * 360) })))}
      >
        <span className="absolute top-0 h-3 w-1.5 -translate-x-1/2 rounded border border-white shadow" style={{ left: `${(hsv.h / 360) * 100}%` }} />
      </div>
      <div className="flex items-center gap-1 text-xs">
        <input
          value={hexText}
          aria-label="Hex"
          onChange={(e) => {
            setHexText(e.target.value)
            const parsed = parseHex(e.target.value)
            if (parsed) setHsv(rgbToHsv(parsed))
          }}
          onKeyDown={onEnter}
          className="w-16 rounded border border-slate-300 bg-transparent px-1 py-0.5 dark:border-slate-600"
        />
        {(['r', 'g', 'b'] as const).map((c) => (
          <input
            key={c}
            aria-label={c.toUpperCase()}
            value={Math.round(rgb[c])}
            onChange={(e) => setChannel(c, e.target.value)}
            onKeyDown={onEnter}
            className="w-10 rounded border border-slate-300 bg-transparent px-1 py-0.5 dark:border-slate-600"
          />
        ))}
        <span className="h-5 w-5 rounded border border-slate-300" style={{ background: hex }} />
      </div>
      <button type="button" onClick={() => onApply(hex)} className="rounded bg-accent-600 px-2 py-1 text-sm text-white hover:bg-accent-700">
        Apply
      </button>
    </div>
  )
}
