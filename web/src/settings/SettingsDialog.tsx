// The settings window: a sidebar of sections beside the chosen section's rows.

import { useEffect, useRef, useState, type ReactNode } from 'react'
import { AboutSection } from './AboutSection'
import { AppearanceSection } from './AppearanceSection'
import { PreferencesSection, useAutostart } from './PreferencesSection'
import { StorageSection } from './storage/StorageSection'
import { UpdatesSection } from './updates/UpdatesSection'
import { APP_VERSION, SETTINGS_SECTIONS, type SettingsSectionId } from './settingsModel'

export interface SettingsDialogProps {
  open: boolean
  onClose: () => void
  /** The Recycle Bin restored or deleted something. */
  onNotesChanged: () => void
}

/** Another modal (a confirmation, the Recycle Bin, a picker) open above this one takes the keys. */
function anotherModalAbove(own: HTMLElement | null): boolean {
  return [...document.querySelectorAll('[aria-modal="true"]')].some((el) => el !== own)
}

function SettingsCard({ onClose, onNotesChanged }: SettingsDialogProps) {
  const [section, setSection] = useState<SettingsSectionId>('appearance')
  const autostart = useAutostart()
  const card = useRef<HTMLDivElement>(null)
  const closeRef = useRef(onClose)
  closeRef.current = onClose

  useEffect(() => {
    card.current?.focus()
    // Capture phase, so the screens behind never see these keys (Escape would close a note).
    const onKey = (event: KeyboardEvent) => {
      if (anotherModalAbove(card.current)) return
      const target = event.target as Element | null
      if (event.key === 'Escape') {
        // An open font or language menu closes itself first.
        if (target?.closest?.('[data-picker-menu]')) return
        event.preventDefault()
        event.stopImmediatePropagation()
        closeRef.current()
      } else if (!(card.current?.contains(target) ?? false)) {
        event.stopImmediatePropagation()
      }
    }
    window.addEventListener('keydown', onKey, true)
    return () => window.removeEventListener('keydown', onKey, true)
  }, [])

  let content: ReactNode
  switch (section) {
    case 'preferences':
      content = <PreferencesSection autostart={autostart} />
      break
    case 'storage':
      content = <StorageSection onNotesChanged={onNotesChanged} />
      break
    case 'updates':
      content = <UpdatesSection />
      break
    case 'about':
      content = <AboutSection />
      break
    default:
      content = <AppearanceSection />
  }

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-slate-900/40 p-4"
      data-testid="settings-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose()
      }}
    >
      <div
        ref={card}
        role="dialog"
        aria-modal="true"
        aria-label="Settings"
        tabIndex={-1}
        data-testid="settings-dialog"
        // Keys typed inside stay inside.
        onKeyDown={(event) => event.stopPropagation()}
        className="flex h-[30rem] w-full max-w-3xl flex-col overflow-hidden rounded-xl border border-slate-200 bg-white text-slate-900 shadow-2xl outline-none dark:border-slate-700 dark:bg-slate-900 dark:text-slate-100"
      >
        <div className="flex items-center border-b border-slate-200 px-5 py-3 dark:border-slate-700">
          <div className="text-sm font-semibold" data-testid="settings-version">
            Duzarer v{APP_VERSION}
          </div>
          <button
            type="button"
            aria-label="Close settings"
            title="Close settings"
            onClick={onClose}
            className="ml-auto flex h-7 w-7 items-center justify-center rounded-md text-slate-500 hover:bg-slate-100 hover:text-slate-800 dark:text-slate-400 dark:hover:bg-slate-800 dark:hover:text-slate-100"
          >
            ✕
          </button>
        </div>
        <div className="flex min-h-0 flex-1">
          <nav aria-label="Settings" className="w-44 shrink-0 border-r border-slate-200 bg-slate-50 p-3 dark:border-slate-700 dark:bg-slate-950/40">
            <div className="mb-2 px-2 text-xs font-semibold uppercase tracking-wide text-slate-500 dark:text-slate-400">Settings</div>
            {SETTINGS_SECTIONS.map((item) => (
              <button
                key={item.id}
                type="button"
                aria-current={section === item.id ? 'page' : undefined}
                onClick={() => setSection(item.id)}
                className={`mb-0.5 block w-full rounded-md px-2 py-1.5 text-left text-sm ${
                  section === item.id
                    ? 'bg-accent-100 font-medium text-accent-700 dark:bg-slate-800 dark:text-accent-300'
                    : 'text-slate-700 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-slate-800'
                }`}
              >
                {item.label}
              </button>
            ))}
          </nav>
          <div className="min-w-0 flex-1 overflow-y-auto px-6 py-4" data-testid="settings-content">
            {content}
          </div>
        </div>
      </div>
    </div>
  )
}

/** The modal settings window; each opening starts on Appearance and reads launch at login again. */
export function SettingsDialog(props: SettingsDialogProps) {
  if (!props.open) return null
  return <SettingsCard {...props} />
}
