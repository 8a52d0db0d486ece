// The pieces every settings section is made of: a row with label, description and control,
// a switch, a segmented choice and a percentage slider.

import type { ReactNode } from 'react'
import { switchName } from './settingsModel'

export function SettingsRow({ label, description, children, testId }: { label: string; description: string; children?: ReactNode; testId?: string }) {
  return (
    <div className="flex items-center gap-4 border-b border-slate-100 py-3 last:border-b-0 dark:border-slate-800" data-testid={testId}>
      <div className="min-w-0 flex-1">
        <div className="text-sm font-medium text-slate-900 dark:text-slate-100">{label}</div>
        <div className="mt-0.5 text-xs leading-snug text-slate-500 dark:text-slate-400">{description}</div>
      </div>
      <div className="flex shrink-0 items-center gap-2">{children}</div>
    </div>
  )
}

export function SectionTitle({ children }: { children: ReactNode }) {
  return <h2 className="mb-1 text-base font-semibold text-slate-900 dark:text-slate-100">{children}</h2>
}

/** A switch named "Toggle " + the row label in lower case. */
export function Switch({ label, checked, onChange, disabled = false }: { label: string; checked: boolean; onChange: (on: boolean) => void; disabled?: boolean }) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={switchName(label)}
      disabled={disabled}
      onClick={() => onChange(!checked)}
      className={`relative inline-flex h-6 w-11 shrink-0 items-center rounded-full transition-colors focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-accent-400 disabled:opacity-50 ${
        checked ? 'bg-accent-600' : 'bg-slate-300 dark:bg-slate-600'
      }`}
    >
      <span className={`inline-block h-5 w-5 rounded-full bg-white shadow transition-transform ${checked ? 'translate-x-5' : 'translate-x-0.5'}`} />
    </button>
  )
}

export function Segmented<T extends string>({ label, value, choices, onChange }: { label: string; value: T; choices: readonly { value: T; label: string }[]; onChange: (value: T) => void }) {
  return (
    <div role="radiogroup" aria-label={label} className="flex rounded-lg border border-slate-300 p-0.5 text-xs dark:border-slate-600">
      {choices.map((choice) => (
        <button
          key={choice.value}
          type="button"
          role="radio"
          aria-checked={value === choice.value}
          onClick={() => onChange(choice.value)}
          className={`rounded-md px-2.5 py-1 ${
            value === choice.value ? 'bg-accent-600 text-white' : 'text-slate-600 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-slate-800'
          }`}
        >
          {choice.label}
        </button>
      ))}
    </div>
  )
}

export function PercentSlider({ label, value, min, max, onChange }: { label: string; value: number; min: number; max: number; onChange: (value: number) => void }) {
  return (
    <>
      <input
        type="range"
        aria-label={label}
        min={min}
        max={max}
        step={1}
        value={value}
        onChange={(event) => onChange(Number(event.target.value))}
        className="w-32"
      />
      <span className="w-10 text-right text-xs tabular-nums text-slate-600 dark:text-slate-300">{value}%</span>
    </>
  )
}

export const secondaryButton =
  'rounded-md border border-slate-300 px-2.5 py-1 text-xs text-slate-700 hover:bg-slate-100 disabled:cursor-not-allowed disabled:opacity-50 dark:border-slate-600 dark:text-slate-200 dark:hover:bg-slate-800'
