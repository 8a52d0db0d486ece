// A colour control: the theme's own colour (or none), the swatches, and a custom colour.

import { useEffect, useRef, useState } from 'react'
import { SWATCHES } from '../catalogue'

export interface ColorChoice {
  label: string
  /** undefined: back to the theme's colour. */
  value: string | undefined
}

export function ColorPicker({
  label,
  value,
  choices,
  onChange,
}: {
  label: string
  value: string | undefined
  /** The special entries before the swatches ("Theme default", "No fill", "Auto", …). */
  choices: ColorChoice[]
  onChange: (value: string | undefined) => void
}) {
  const [open, setOpen] = useState(false)
  const ref = useRef<HTMLDivElement>(null)
  useEffect(() => {
    if (!open) return
    const onDown = (event: PointerEvent) => {
      if (!ref.current?.contains(event.target as Node)) setOpen(false)
    }
    window.addEventListener('pointerdown', onDown, true)
    return () => window.removeEventListener('pointerdown', onDown, true)
  }, [open])
  const current = choices.find((c) => c.value === value)?.label ?? value ?? choices[0]?.label
  const pick = (next: string | undefined) => {
    onChange(next)
    setOpen(false)
  }
  return (
    <div ref={ref} className="relative">
      <button
        type="button"
        aria-label={label}
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="flex w-full items-center gap-2 rounded-md border border-slate-200 bg-white px-2 py-1 text-left text-xs dark:border-slate-600 dark:bg-slate-800"
      >
        <Swatch color={value} />
        <span className="truncate">{current}</span>
      </button>
      {open && (
        <div className="absolute top-full right-0 left-0 z-20 mt-1 rounded-lg border border-slate-200 bg-white p-2 shadow-xl dark:border-slate-600 dark:bg-slate-800" role="listbox" aria-label={label}>
          {choices.map((choice) => (
            <button
              key={choice.label}
              type="button"
              role="option"
              aria-selected={choice.value === value}
              onClick={() => pick(choice.value)}
              className="flex w-full items-center gap-2 rounded px-1.5 py-1 text-left text-xs hover:bg-slate-100 dark:hover:bg-slate-700"
            >
              <Swatch color={choice.value} />
              {choice.label}
            </button>
          ))}
          <div className="mt-1 grid grid-cols-8 gap-1">
            {SWATCHES.map((swatch) => (
              <button
                key={swatch}
                type="button"
                title={swatch}
                aria-label={swatch}
                onClick={() => pick(swatch)}
                className={`h-5 w-5 rounded border ${value === swatch ? 'border-accent-500 ring-2 ring-accent-300' : 'border-slate-300 dark:border-slate-600'}`}
                style={{ background: swatch }}
              />
            ))}
          </div>
          <label className="mt-2 flex items-center gap-2 text-xs">
            <input type="color" value={/^#[0-9a-f]{6}$/i.test(value ?? '') ? value : '#2563eb'} onChange={(event) => onChange(event.target.value)} className="h-6 w-8 cursor-pointer" />
            Custom color
          </label>
        </div>
      )}
    </div>
  )
}

function Swatch({ color }: { color: string | undefined }) {
  const none = color === 'transparent'
  return (
    <span
      className="inline-block h-4 w-4 shrink-0 rounded border border-slate-300 dark:border-slate-600"
      style={{
        background: none ? 'linear-gradient(135deg, transparent 45%, #e11d48 45%, #e11d48 55%, transparent 55%)' : (color ?? 'linear-gradient(135deg, rgb(var(--accent-100)) 50%, rgb(var(--accent-500)) 50%)'),
      }}
    />
  )
}
