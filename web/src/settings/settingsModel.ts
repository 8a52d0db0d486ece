// What the settings dialog shows and sends, apart from the components that draw it.

import type { BackgroundSlot } from '../shell/types'

export const APP_VERSION = '1.1.0'
export const RIGHTS_LINE = '© 2026 Duzarer. All rights reserved.'

export type SettingsSectionId = 'appearance' | 'preferences' | 'storage' | 'sync' | 'updates' | 'about'

export const SETTINGS_SECTIONS: readonly { id: SettingsSectionId; label: string }[] = [
  { id: 'appearance', label: 'Appearance' },
  { id: 'preferences', label: 'Preferences' },
  { id: 'storage', label: 'Storage' },
  { id: 'sync', label: 'Sync' },
  { id: 'updates', label: 'Updates' },
  { id: 'about', label: 'About' },
]

/** The accessible name of a row's switch: "Toggle auto-save". */
export function switchName(label: string): string {
  return `Toggle ${label.toLowerCase()}`
}

export const OPACITY_MIN = 50
export const OPACITY_MAX = 100

/** The extension sent with a background image: letters and digits of the name's last extension, "png" when none. */
export function imageExtension(fileName: string): string {
  const base = fileName.split(/[\\/]/).pop() ?? ''
  const dot = base.lastIndexOf('.')
  const cleaned = dot > 0 ? base.slice(dot + 1).replace(/[^A-Za-z0-9]/g, '').toLowerCase() : ''
  return cleaned || 'png'
}

export interface BackgroundRowInfo {
  slot: BackgroundSlot
  label: string
  description: string
}

export const BACKGROUND_ROWS: readonly BackgroundRowInfo[] = [
  { slot: 'home', label: 'Home background', description: 'Custom image behind the home screen. Scales to fit any window size.' },
  { slot: 'editor', label: 'Editor background', description: 'Custom image behind the page while editing. Scales to fit any window size.' },
]

export function removeBackgroundTooltip(label: string): string {
  return `Remove the ${label.toLowerCase()}`
}

/** "Choose…" for an empty slot, "Change…" when it has an image, "Saving…" while one is stored. */
export function chooseButtonLabel(hasImage: boolean, saving: boolean): string {
  if (saving) return 'Saving…'
  return hasImage ? 'Change…' : 'Choose…'
}
