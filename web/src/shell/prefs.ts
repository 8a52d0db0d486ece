// Preferences: strings in local storage under "vederuzo:" keys, mirrored to the backend's
// settings file. Reading rules are plain functions; PrefsMirror owns storage and saving.

export const PREF_PREFIX = 'vederuzo:'

export const PrefKey = {
  autoSave: 'vederuzo:autoSave',
  toolbar: 'vederuzo:toolbar',
  slashMenu: 'vederuzo:slashMenu',
  defaultFont: 'vederuzo:defaultFont',
  defaultLanguage: 'vederuzo:defaultLanguage',
  defaultWrap: 'vederuzo:defaultWrap',
  favoriteFonts: 'vederuzo:favoriteFonts',
  favoriteLanguages: 'vederuzo:favoriteLanguages',
  homeView: 'vederuzo:homeView',
  homeSubject: 'vederuzo:homeSubject',
  homeTag: 'vederuzo:homeTag',
  homeFolders: 'vederuzo:homeFolders',
  /** The home search looks through the text of pages ("on") or their titles, subjects and tags. */
  homeTextSearch: 'vederuzo:homeTextSearch',
  folderPanel: 'vederuzo:folderPanel',
  folderPanelWidth: 'vederuzo:folderPanelWidth',
  recentPages: 'vederuzo:recentPages',
  linksPanel: 'vederuzo:linksPanel',
  linksPanelWidth: 'vederuzo:linksPanelWidth',
  startupWindow: 'vederuzo:startupWindow',
  graph: 'vederuzo:graph',
  localGraph: 'vederuzo:localGraph',
  themeMode: 'vederuzo:themeMode',
  accent: 'vederuzo:accent',
  homeOpacity: 'vederuzo:homeOpacity',
  pageOpacity: 'vederuzo:pageOpacity',
  zoom: 'vederuzo:zoom',
  /** Sync: the remote's address, the user name for it, and minutes between syncs ("0": only on demand). */
  syncRemote: 'vederuzo:syncRemote',
  syncUser: 'vederuzo:syncUser',
  syncEvery: 'vederuzo:syncEvery',
  /** The name the page history signs its versions with. */
  historyAuthor: 'vederuzo:historyAuthor',
  /** Old key: removed the first time the global graph opens. */
  graphLayout: 'vederuzo:graphLayout',
} as const

export type PrefKeyName = (typeof PrefKey)[keyof typeof PrefKey]

export const RECENT_PAGES_LIMIT = 50
export const DEFAULT_FAVORITE_LANGUAGES = ['en', 'en-GB']

// ---- Reading rules (a missing key is null) ----

/** "off" is off; any other stored value is on; a missing key gives the default. */
export function readBool(raw: string | null, fallback: boolean): boolean {
  return raw === null ? fallback : raw !== 'off'
}

export function writeBool(value: boolean): string {
  return value ? 'on' : 'off'
}

/** A JSON array of strings; anything else reads as the default, non-strings are dropped. */
export function readList(raw: string | null, fallback: readonly string[]): string[] {
  if (raw === null) return [...fallback]
  let parsed: unknown
  try {
    parsed = JSON.parse(raw)
  } catch {
    return [...fallback]
  }
  if (!Array.isArray(parsed)) return [...fallback]
  return parsed.filter((item): item is string => typeof item === 'string')
}

/** Opacity in percent: clamped to 50..100 and rounded; non-numeric reads as 100. */
export function readOpacity(raw: string | null): number {
  if (raw === null || raw.trim() === '') return 100
  const value = Number(raw)
  if (!Number.isFinite(value)) return 100
  return Math.min(100, Math.max(50, Math.round(value)))
}

/** A panel width: a positive finite integer, otherwise no user width (null). */
export function readWidth(raw: string | null): number | null {
  if (raw === null || raw.trim() === '') return null
  const value = Number(raw)
  return Number.isInteger(value) && value > 0 ? value : null
}

export function writeWidth(value: number | null): string {
  return value === null ? '' : String(Math.round(value))
}

/** "$name" selects a group (a lone "$" is the empty group); empty means none. */
export function readGroupSelection(raw: string | null): string | null {
  return raw !== null && raw.startsWith('$') ? raw.slice(1) : null
}

export function writeGroupSelection(name: string | null): string {
  return name === null ? '' : `$${name}`
}

export function readChoice<T extends string>(raw: string | null, choices: readonly T[], fallback: T): T {
  return choices.includes(raw as T) ? (raw as T) : fallback
}

export type HomeView = 'notes' | 'subjects' | 'tags'
export type ThemeMode = 'light' | 'dark' | 'system'
export type StartupWindow = 'half' | 'full'

export const readHomeView = (raw: string | null) => readChoice<HomeView>(raw, ['notes', 'subjects', 'tags'], 'notes')
export const readThemeMode = (raw: string | null) => readChoice<ThemeMode>(raw, ['light', 'dark', 'system'], 'system')
export const readStartupWindow = (raw: string | null): StartupWindow => (raw === 'half' ? 'half' : 'full')

// ---- Storage ----

/** Local storage that may be missing or refuse access (private mode, quota): reads give null, writes are dropped. */
export interface PrefStore {
  get(key: string): string | null
  set(key: string, value: string): void
  remove(key: string): void
  /** Every stored "vederuzo:" entry. */
  entries(): Record<string, string>
}

export function localPrefStore(storage: () => Storage): PrefStore {
  const attempt = <T>(work: () => T, fallback: T): T => {
    try {
      return work()
    } catch {
      // Storage is unavailable or full: preferences fall back to their defaults.
      return fallback
    }
  }
  return {
    get: (key) => attempt(() => storage().getItem(key), null),
    set: (key, value) => attempt(() => storage().setItem(key, value), undefined),
    remove: (key) => attempt(() => storage().removeItem(key), undefined),
    entries: () =>
      attempt(() => {
        const s = storage()
        const all: Record<string, string> = {}
        for (let i = 0; i < s.length; i++) {
          const key = s.key(i)
          if (key === null || !key.startsWith(PREF_PREFIX)) continue
          const value = s.getItem(key)
          if (value !== null) all[key] = value
        }
        return all
      }, {}),
  }
}

export const SAVE_DELAY_MS = 150

export interface MirrorOptions {
  store: PrefStore
  /** Sends the collected preferences ("save_preferences"). */
  save: (prefs: Record<string, string>, keepalive: boolean) => Promise<unknown>
  /** Whether the backend injected the preferences global at all (even as null). */
  hasInjectedGlobal: () => boolean
}

type Listener = () => void

/**
 * Holds the page's preferences: applies what the backend injected, writes through to local
 * storage, and saves everything to the backend 150 ms after the last change.
 */
export class PrefsMirror {
  private readonly store: PrefStore
  private readonly save: MirrorOptions['save']
  private readonly hasInjectedGlobal: () => boolean
  private timer: ReturnType<typeof setTimeout> | null = null
  private readonly listeners = new Map<string, Set<Listener>>()
  private readonly cachedBools = new Map<string, boolean>()

  constructor(options: MirrorOptions) {
    this.store = options.store
    this.save = options.save
    this.hasInjectedGlobal = options.hasInjectedGlobal
  }

  /**
   * Start-up: an injected object overwrites the local entries it names; an injected null
   * (no settings file yet) schedules a save so that local preferences reach the backend.
   */
  applyInjected(injected: unknown): void {
    if (injected === null) {
      this.scheduleSave()
      return
    }
    if (typeof injected !== 'object' || injected === undefined || Array.isArray(injected)) return
    for (const [key, value] of Object.entries(injected as Record<string, unknown>)) {
      if (key.startsWith(PREF_PREFIX) && typeof value === 'string') this.store.set(key, value)
    }
  }

  get(key: string): string | null {
    return this.store.get(key)
  }

  /** Stores a value; writing the value already stored changes nothing and sends nothing. */
  set(key: string, value: string): void {
    if (this.store.get(key) === value) return
    this.store.set(key, value)
    this.cachedBools.delete(key)
    this.scheduleSave()
    this.notify(key)
  }

  remove(key: string): void {
    if (this.store.get(key) === null) return
    this.store.remove(key)
    this.cachedBools.delete(key)
    this.scheduleSave()
    this.notify(key)
  }

  /** The booleans read on every keystroke are cached after the first read. */
  cachedBool(key: string, fallback: boolean): boolean {
    let value = this.cachedBools.get(key)
    if (value === undefined) {
      value = readBool(this.store.get(key), fallback)
      this.cachedBools.set(key, value)
    }
    return value
  }

  setBool(key: string, value: boolean): void {
    this.set(key, writeBool(value))
    this.cachedBools.set(key, value)
  }

  subscribe(key: string, listener: Listener): () => void {
    let set = this.listeners.get(key)
    if (!set) {
      set = new Set()
      this.listeners.set(key, set)
    }
    set.add(listener)
    return () => set.delete(listener)
  }

  /** True while a save waits for its timer. */
  get savePending(): boolean {
    return this.timer !== null
  }

  scheduleSave(): void {
    if (this.timer !== null) clearTimeout(this.timer)
    this.timer = setTimeout(() => this.sendNow(false), SAVE_DELAY_MS)
  }

  /** Sends the preferences now and waits for the backend to have them (a command reads them next). */
  async saveNow(): Promise<void> {
    if (this.timer !== null) clearTimeout(this.timer)
    this.timer = null
    if (!this.hasInjectedGlobal()) return
    await this.save(this.store.entries(), false)
  }

  /** The page is being hidden or closed: a pending save goes out at once. */
  flush(): void {
    if (this.timer !== null) this.sendNow(true)
  }

  private sendNow(keepalive: boolean): void {
    if (this.timer !== null) clearTimeout(this.timer)
    this.timer = null
    // Outside the app (no injected global at all) nothing is ever sent.
    if (!this.hasInjectedGlobal()) return
    // A failed save is ignored: local storage keeps the values and the next change tries again.
    this.save(this.store.entries(), keepalive).catch(() => undefined)
  }

  private notify(key: string): void {
    for (const listener of this.listeners.get(key) ?? []) listener()
  }
}
