// The settings window: a sidebar of sections beside the chosen section's rows.

import { lazy, Suspense, useState, type ReactNode } from 'react'
import { ModalFrame } from '../shell/Modal'
import { AboutSection } from './AboutSection'
import { AppearanceSection } from './AppearanceSection'
import { PreferencesSection, useAutostart } from './PreferencesSection'
import { StorageSection } from './storage/StorageSection'
import { UpdatesSection } from './updates/UpdatesSection'
import { APP_VERSION, SETTINGS_SECTIONS, type SettingsSectionId } from './settingsModel'

const SyncSection = lazy(() => import('./sync/SyncSection').then((m) => ({ default: m.SyncSection })))

export interface SettingsDialogProps {
  open: boolean
  onClose: () => void
  /** The Recycle Bin restored or deleted something. */
  onNotesChanged: () => void
}

function SettingsCard({ onClose, onNotesChanged }: SettingsDialogProps) {
  const [section, setSection] = useState<SettingsSectionId>('appearance')
  const autostart = useAutostart()
  let content: ReactNode
  switch (section) {
    case 'preferences':
      content = <PreferencesSection autostart={autostart} />
      break
    case 'storage':
      content = <StorageSection onNotesChanged={onNotesChanged} />
      break
    case 'sync':
      content = (
        <Suspense fallback={null}>
          <SyncSection onNotesChanged={onNotesChanged} />
        </Suspense>
      )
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
    <ModalFrame
      label="Settings"
      testId="settings-dialog"
      onCancel={onClose}
      className="flex h-[30rem] w-full max-w-3xl flex-col overflow-hidden"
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
    </ModalFrame>
  )
}

/** The modal settings window; each opening starts on Appearance and reads launch at login again. */
export function SettingsDialog(props: SettingsDialogProps) {
  if (!props.open) return null
  return <SettingsCard {...props} />
}
