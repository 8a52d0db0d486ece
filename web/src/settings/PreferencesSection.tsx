// Launch at login, startup window size, saving, defaults for new pages and editor helpers.

import { useCallback, useEffect, useRef, useState } from 'react'
import { Picker } from '../editor/menus/Picker'
import { backend } from '../shell/backend'
import { FONT_CATALOGUE, LANGUAGE_CATALOGUE, fontStack, languageLabel } from '../shell/catalogues'
import { DEFAULT_FAVORITE_LANGUAGES, PrefKey, readBool, readList, readStartupWindow, type StartupWindow } from '../shell/prefs'
import {
  getDefaultFont,
  getDefaultLanguage,
  setAutoSave,
  setDefaultFont,
  setDefaultLanguage,
  setDefaultWrap,
  setFavoriteFonts,
  setFavoriteLanguages,
  setLinksPanel,
  setSlashMenu,
  setStartupWindow,
  setToolbar,
  usePref,
} from '../shell/preferences'
import { SectionTitle, Segmented, SettingsRow, Switch } from './SettingsRow'

export interface Autostart {
  /** null until "get_autostart" answered. */
  enabled: boolean | null
  busy: boolean
  change: (on: boolean) => void
}

/**
 * Launch at login, read from the backend when the dialog opens. A change shows at once and
 * is turned back when the backend refuses it.
 */
export function useAutostart(): Autostart {
  const [enabled, setEnabled] = useState<boolean | null>(null)
  const [busy, setBusy] = useState(false)
  const alive = useRef(true)

  useEffect(() => {
    alive.current = true
    backend
      .getAutostart()
      .then((on) => alive.current && setEnabled(on))
      .catch(() => alive.current && setEnabled(false))
    return () => {
      alive.current = false
    }
  }, [])

  const change = useCallback((on: boolean) => {
    setEnabled(on)
    setBusy(true)
    backend
      .setAutostart(on)
      .catch(() => alive.current && setEnabled(!on))
      .finally(() => alive.current && setBusy(false))
  }, [])

  return { enabled, busy, change }
}

const WINDOW_CHOICES: readonly { value: StartupWindow; label: string }[] = [
  { value: 'half', label: '50%' },
  { value: 'full', label: 'Full screen' },
]

const toggleIn = (list: readonly string[], key: string) => (list.includes(key) ? list.filter((k) => k !== key) : [...list, key])

const pickerButton =
  'flex h-8 w-44 items-center justify-between gap-1 truncate rounded-md border border-slate-300 px-2 text-sm hover:bg-slate-100 dark:border-slate-600 dark:hover:bg-slate-800'

function BoolRow({ label, description, prefKey, fallback, set }: { label: string; description: string; prefKey: string; fallback: boolean; set: (on: boolean) => void }) {
  const on = readBool(usePref(prefKey), fallback)
  return (
    <SettingsRow label={label} description={description}>
      <Switch label={label} checked={on} onChange={set} />
    </SettingsRow>
  )
}

export function PreferencesSection({ autostart }: { autostart: Autostart }) {
  const startupWindow = readStartupWindow(usePref(PrefKey.startupWindow))
  usePref(PrefKey.defaultFont)
  usePref(PrefKey.defaultLanguage)
  const font = getDefaultFont()
  const language = getDefaultLanguage()
  const favoriteFonts = readList(usePref(PrefKey.favoriteFonts), [])
  const favoriteLanguages = readList(usePref(PrefKey.favoriteLanguages), DEFAULT_FAVORITE_LANGUAGES)

  return (
    <div data-testid="settings-preferences">
      <SectionTitle>Preferences</SectionTitle>
      <SettingsRow label="Start on system startup" description="Automatically open Duzarer when you sign in to your PC.">
        <Switch label="Start on system startup" checked={autostart.enabled ?? false} disabled={autostart.enabled === null || autostart.busy} onChange={autostart.change} />
      </SettingsRow>
      <SettingsRow label="Startup window size" description="How big Duzarer opens each time it starts.">
        <Segmented label="Startup window size" value={startupWindow} choices={WINDOW_CHOICES} onChange={setStartupWindow} />
      </SettingsRow>
      <BoolRow label="Auto-save" description="Save notes automatically while you type. When off, use the Save button." prefKey={PrefKey.autoSave} fallback set={setAutoSave} />
      <SettingsRow label="Default font" description="Applied to new pages. Existing pages keep their own font.">
        <Picker
          testId="default-font-picker"
          buttonTitle="Default font"
          buttonClassName={pickerButton}
          buttonLabel={<span className="truncate" style={{ fontFamily: fontStack(font) }}>{font}</span>}
          items={FONT_CATALOGUE.map((f) => ({ key: f.label, label: f.label, style: { fontFamily: f.stack } }))}
          favorites={favoriteFonts}
          selected={font}
          onSelect={setDefaultFont}
          onToggleFavorite={(key) => setFavoriteFonts(toggleIn(favoriteFonts, key))}
        />
      </SettingsRow>
      <SettingsRow label="Default language" description="Language & spellcheck for new pages. Star to favorite.">
        <Picker
          testId="default-language-picker"
          buttonTitle="Default language"
          buttonClassName={pickerButton}
          menuWidth={224}
          buttonLabel={<span className="truncate">{languageLabel(language)}</span>}
          items={LANGUAGE_CATALOGUE.map((l) => ({ key: l.code, label: l.label }))}
          favorites={favoriteLanguages}
          selected={language}
          onSelect={setDefaultLanguage}
          onToggleFavorite={(key) => setFavoriteLanguages(toggleIn(favoriteLanguages, key))}
        />
      </SettingsRow>
      <BoolRow label="Show editor toolbar" description="Show the formatting toolbar when a page opens. The chevron on the page still toggles it." prefKey={PrefKey.toolbar} fallback set={setToolbar} />
      <BoolRow label="Slash commands" description="Type “/” at the start of a line to insert blocks. Turn off to always type “/” literally." prefKey={PrefKey.slashMenu} fallback set={setSlashMenu} />
      <BoolRow
        label="Links sidebar"
        description="Show a small sidebar beside the page listing the pages it links to and the pages that link to it. Drag its edge to resize."
        prefKey={PrefKey.linksPanel}
        fallback={false}
        set={setLinksPanel}
      />
      <BoolRow label="Wrap new notes by default" description="New pages start with soft-wrap on. You can still toggle wrap per page." prefKey={PrefKey.defaultWrap} fallback set={setDefaultWrap} />
    </div>
  )
}
