// Theme, accent tone, the two opacities and the two background images.

import { useRef, useState } from 'react'
import { backend } from '../shell/backend'
import { notifyBackgroundsChanged } from '../shell/backgrounds'
import { useBackgroundUrl } from '../shell/BackgroundLayer'
import { PrefKey, readOpacity, readThemeMode, type ThemeMode } from '../shell/prefs'
import { setHomeOpacity, setPageOpacity, setThemeMode, usePref } from '../shell/preferences'
import { ACCENT_TONES, readAccent, setAccent } from '../shell/theme'
import { GalleryPicker } from './GalleryPicker'
import { PercentSlider, SectionTitle, Segmented, SettingsRow, secondaryButton } from './SettingsRow'
import {
  BACKGROUND_ROWS,
  OPACITY_MAX,
  OPACITY_MIN,
  chooseButtonLabel,
  imageExtension,
  removeBackgroundTooltip,
  type BackgroundRowInfo,
} from './settingsModel'

const THEME_CHOICES: readonly { value: ThemeMode; label: string }[] = [
  { value: 'light', label: 'Light' },
  { value: 'dark', label: 'Dark' },
  { value: 'system', label: 'System' },
]

function ToneChoice() {
  const accent = readAccent(usePref(PrefKey.accent))
  return (
    <div role="radiogroup" aria-label="Color tone" className="flex flex-wrap justify-end gap-1.5">
      {ACCENT_TONES.map((tone) => (
        <button
          key={tone.key}
          type="button"
          role="radio"
          aria-checked={accent === tone.key}
          aria-label={tone.label}
          title={tone.label}
          onClick={() => setAccent(tone.key)}
          style={{ backgroundColor: tone.swatch }}
          className={`h-6 w-6 rounded-full ring-offset-2 ring-offset-white dark:ring-offset-slate-900 ${
            accent === tone.key ? 'ring-2 ring-slate-900 dark:ring-slate-100' : 'hover:ring-2 hover:ring-slate-300 dark:hover:ring-slate-600'
          }`}
        />
      ))}
    </div>
  )
}

/** Stores the bytes as the slot's image; every background layer then shows it. Failures are silent. */
async function storeBackground(info: BackgroundRowInfo, bytes: ArrayBuffer, ext: string): Promise<void> {
  try {
    await backend.setBackground(info.slot, bytes, ext)
    notifyBackgroundsChanged()
  } catch {
    // A background that cannot be stored leaves the slot as it was.
  }
}

function BackgroundRow({ info }: { info: BackgroundRowInfo }) {
  const url = useBackgroundUrl(info.slot)
  const [saving, setSaving] = useState(false)
  const [galleryOpen, setGalleryOpen] = useState(false)
  const fileInput = useRef<HTMLInputElement>(null)

  const save = async (name: string, read: () => Promise<ArrayBuffer>) => {
    setSaving(true)
    try {
      await storeBackground(info, await read(), imageExtension(name))
    } catch {
      // An image that cannot be read changes nothing.
    } finally {
      setSaving(false)
    }
  }

  const onFile = (file: File | undefined) => {
    if (file) void save(file.name, () => file.arrayBuffer())
  }

  // An image already uploaded into a page: its bytes are sent like a chosen file's.
  const onGalleryPick = (storedPath: string, url: string) => {
    void save(storedPath, async () => {
      const response = await fetch(url)
      if (!response.ok) throw new Error(`HTTP ${response.status}`)
      return response.arrayBuffer()
    })
  }

  const remove = () => {
    backend
      .clearBackground(info.slot)
      .then(notifyBackgroundsChanged)
      .catch(() => undefined)
  }

  return (
    <SettingsRow label={info.label} description={info.description} testId={`background-row-${info.slot}`}>
      <div
        className="h-10 w-16 shrink-0 rounded-md border border-slate-200 bg-slate-100 bg-cover bg-center dark:border-slate-700 dark:bg-slate-800"
        style={url ? { backgroundImage: `url("${url}")` } : undefined}
        data-testid={`background-preview-${info.slot}`}
        aria-hidden
      />
      {url && (
        <button type="button" className={secondaryButton} title={removeBackgroundTooltip(info.label)} onClick={remove}>
          Remove
        </button>
      )}
      <button type="button" className={secondaryButton} disabled={saving} onClick={() => fileInput.current?.click()}>
        {chooseButtonLabel(url !== null, saving)}
      </button>
      <button type="button" className={secondaryButton} disabled={saving} title="Pick from images already uploaded into a page" onClick={() => setGalleryOpen(true)}>
        From gallery…
      </button>
      <GalleryPicker open={galleryOpen} onClose={() => setGalleryOpen(false)} onPick={onGalleryPick} onPickFile={() => fileInput.current?.click()} />
      <input
        ref={fileInput}
        type="file"
        accept="image/*"
        hidden
        data-testid={`background-file-${info.slot}`}
        onChange={(event) => {
          const file = event.target.files?.[0]
          event.target.value = ''
          onFile(file)
        }}
      />
    </SettingsRow>
  )
}

export function AppearanceSection() {
  const mode = readThemeMode(usePref(PrefKey.themeMode))
  const homeOpacity = readOpacity(usePref(PrefKey.homeOpacity))
  const pageOpacity = readOpacity(usePref(PrefKey.pageOpacity))
  return (
    <div data-testid="settings-appearance">
      <SectionTitle>Appearance</SectionTitle>
      <SettingsRow label="Theme" description="Light, dark, or follow your system setting.">
        <Segmented label="Theme" value={mode} choices={THEME_CHOICES} onChange={setThemeMode} />
      </SettingsRow>
      <SettingsRow label="Color tone" description="Accent used for buttons, links, and highlights.">
        <ToneChoice />
      </SettingsRow>
      <SettingsRow label="Home page opacity" description="Fades the home screen except the background image. Text always stays fully visible.">
        <PercentSlider label="Home page opacity" value={homeOpacity} min={OPACITY_MIN} max={OPACITY_MAX} onChange={setHomeOpacity} />
      </SettingsRow>
      <SettingsRow label="Page opacity" description="Fades the page view so you can see windows behind the app. Text always stays fully visible.">
        <PercentSlider label="Page opacity" value={pageOpacity} min={OPACITY_MIN} max={OPACITY_MAX} onChange={setPageOpacity} />
      </SettingsRow>
      {BACKGROUND_ROWS.map((info) => (
        <BackgroundRow key={info.slot} info={info} />
      ))}
    </div>
  )
}
