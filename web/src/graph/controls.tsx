// The small controls of the settings sidebar: switches, sliders and the collapsible sections.

import type { ReactNode } from 'react'
import { sliderText, type SliderSpec } from './settings'

export function Switch({ label, checked, onChange }: { label: string; checked: boolean; onChange: (on: boolean) => void }) {
  return (
    <div className="flex items-center justify-between gap-2 py-1 text-sm">
      <span>{label}</span>
      <button
        type="button"
        role="switch"
        aria-checked={checked}
        aria-label={label}
        onClick={() => onChange(!checked)}
        className={`relative h-5 w-9 shrink-0 rounded-full transition-colors ${checked ? 'bg-accent-600' : 'bg-slate-300 dark:bg-slate-600'}`}
      >
        <span className={`absolute top-0.5 left-0.5 h-4 w-4 rounded-full bg-white shadow transition-transform ${checked ? 'translate-x-4' : ''}`} />
      </button>
    </div>
  )
}

export function Slider({ spec, value, onChange }: { spec: SliderSpec; value: number; onChange: (value: number) => void }) {
  return (
    <label className="block py-1 text-sm">
      <span className="flex justify-between">
        <span>{spec.label}</span>
        <span className="text-xs text-slate-500 tabular-nums dark:text-slate-400">{sliderText(spec, value)}</span>
      </span>
      <input
        type="range"
        min={spec.min}
        max={spec.max}
        step={spec.step}
        value={value}
        aria-label={spec.label}
        onChange={(event) => onChange(Number(event.target.value))}
        className="mt-1 w-full"
      />
    </label>
  )
}

export function Section({ title, open, onToggle, children }: { title: string; open: boolean; onToggle: (open: boolean) => void; children: ReactNode }) {
  return (
    <details
      open={open}
      onToggle={(event) => {
        const now = event.currentTarget.open
        if (now !== open) onToggle(now)
      }}
      className="border-b border-slate-200 py-2 dark:border-slate-800"
    >
      <summary className="cursor-pointer rounded px-1 py-1 text-sm font-semibold select-none hover:bg-slate-100 dark:hover:bg-slate-800">{title}</summary>
      <div className="px-1 pt-1">{children}</div>
    </details>
  )
}
