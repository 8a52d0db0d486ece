// The page's one preferences mirror and the typed accessors every screen uses.

import { useSyncExternalStore } from 'react'
import { backend } from './backend'
import {
  DEFAULT_FAVORITE_LANGUAGES,
  PrefKey,
  PrefsMirror,
  RECENT_PAGES_LIMIT,
  localPrefStore,
  readBool,
  readGroupSelection,
  readHomeView,
  readList,
  readOpacity,
  readStartupWindow,
  readThemeMode,
  readWidth,
  writeBool,
  writeGroupSelection,
  writeWidth,
  type HomeView,
  type StartupWindow,
  type ThemeMode,
} from './prefs'

export const prefs = new PrefsMirror({
  store: localPrefStore(() => window.localStorage),
  save: (all, keepalive) => backend.savePreferences(all, { keepalive }),
  hasInjectedGlobal: () => '__DUZARER_PREFS__' in window,
})

/** The raw stored text of a preference, kept current in a component. */
export function usePref(key: string): string | null {
  return useSyncExternalStore(
    (listener) => prefs.subscribe(key, listener),
    () => prefs.get(key),
  )
}

// ---- Booleans read once and cached ----

export const getAutoSave = () => prefs.cachedBool(PrefKey.autoSave, true)
export const setAutoSave = (on: boolean) => prefs.setBool(PrefKey.autoSave, on)
export const getToolbar = () => prefs.cachedBool(PrefKey.toolbar, true)
export const setToolbar = (on: boolean) => prefs.setBool(PrefKey.toolbar, on)
export const getSlashMenu = () => prefs.cachedBool(PrefKey.slashMenu, true)
export const setSlashMenu = (on: boolean) => prefs.setBool(PrefKey.slashMenu, on)
export const getDefaultWrap = () => prefs.cachedBool(PrefKey.defaultWrap, true)
export const setDefaultWrap = (on: boolean) => prefs.setBool(PrefKey.defaultWrap, on)

// ---- Other booleans ----

export const getHomeFolders = () => readBool(prefs.get(PrefKey.homeFolders), false)
export const setHomeFolders = (on: boolean) => prefs.set(PrefKey.homeFolders, writeBool(on))
export const getHomeTextSearch = () => readBool(prefs.get(PrefKey.homeTextSearch), false)
export const setHomeTextSearch = (on: boolean) => prefs.set(PrefKey.homeTextSearch, writeBool(on))
export const getFolderPanel = () => readBool(prefs.get(PrefKey.folderPanel), true)
export const setFolderPanel = (on: boolean) => prefs.set(PrefKey.folderPanel, writeBool(on))
export const getLinksPanel = () => readBool(prefs.get(PrefKey.linksPanel), false)
export const LINKS_PANEL_EVENT = 'vederuzo:linksPanelChanged'
export function setLinksPanel(on: boolean): void {
  prefs.set(PrefKey.linksPanel, writeBool(on))
  window.dispatchEvent(new Event(LINKS_PANEL_EVENT))
}

// ---- Texts and choices ----

export const getDefaultFont = () => prefs.get(PrefKey.defaultFont) || 'Inter'
export const setDefaultFont = (label: string) => prefs.set(PrefKey.defaultFont, label)
export const getDefaultLanguage = () => prefs.get(PrefKey.defaultLanguage) || 'en'
export const setDefaultLanguage = (code: string) => prefs.set(PrefKey.defaultLanguage, code)
export const getHomeView = (): HomeView => readHomeView(prefs.get(PrefKey.homeView))
export const setHomeView = (view: HomeView) => prefs.set(PrefKey.homeView, view)
export const getHomeSubject = () => readGroupSelection(prefs.get(PrefKey.homeSubject))
export const setHomeSubject = (name: string | null) => prefs.set(PrefKey.homeSubject, writeGroupSelection(name))
export const getHomeTag = () => readGroupSelection(prefs.get(PrefKey.homeTag))
export const setHomeTag = (name: string | null) => prefs.set(PrefKey.homeTag, writeGroupSelection(name))
export const getStartupWindow = (): StartupWindow => readStartupWindow(prefs.get(PrefKey.startupWindow))
export const setStartupWindow = (value: StartupWindow) => prefs.set(PrefKey.startupWindow, value)
export const getThemeMode = (): ThemeMode => readThemeMode(prefs.get(PrefKey.themeMode))
export const setThemeMode = (mode: ThemeMode) => prefs.set(PrefKey.themeMode, mode)
export const getGraphSettings = () => prefs.get(PrefKey.graph) ?? ''
export const setGraphSettings = (json: string) => prefs.set(PrefKey.graph, json)
export const getLocalGraphSettings = () => prefs.get(PrefKey.localGraph) ?? ''
export const setLocalGraphSettings = (json: string) => prefs.set(PrefKey.localGraph, json)

// ---- Lists ----

export const getFavoriteFonts = () => readList(prefs.get(PrefKey.favoriteFonts), [])
export const setFavoriteFonts = (labels: string[]) => prefs.set(PrefKey.favoriteFonts, JSON.stringify(labels))
export const getFavoriteLanguages = () => readList(prefs.get(PrefKey.favoriteLanguages), DEFAULT_FAVORITE_LANGUAGES)
export const setFavoriteLanguages = (codes: string[]) => prefs.set(PrefKey.favoriteLanguages, JSON.stringify(codes))
export const getRecentPages = () => readList(prefs.get(PrefKey.recentPages), []).slice(0, RECENT_PAGES_LIMIT)
/** Puts a page first among the recent pages, keeping at most 50. */
export function touchRecentPage(id: string): void {
  const rest = getRecentPages().filter((other) => other !== id)
  prefs.set(PrefKey.recentPages, JSON.stringify([id, ...rest].slice(0, RECENT_PAGES_LIMIT)))
}

// ---- Numbers ----

export const getHomeOpacity = () => readOpacity(prefs.get(PrefKey.homeOpacity))
export const setHomeOpacity = (percent: number) => prefs.set(PrefKey.homeOpacity, String(Math.round(percent)))
export const getPageOpacity = () => readOpacity(prefs.get(PrefKey.pageOpacity))
export const setPageOpacity = (percent: number) => prefs.set(PrefKey.pageOpacity, String(Math.round(percent)))
export const getFolderPanelWidth = () => readWidth(prefs.get(PrefKey.folderPanelWidth))
export const setFolderPanelWidth = (px: number | null) => prefs.set(PrefKey.folderPanelWidth, writeWidth(px))
export const getLinksPanelWidth = () => readWidth(prefs.get(PrefKey.linksPanelWidth))
export const setLinksPanelWidth = (px: number | null) => prefs.set(PrefKey.linksPanelWidth, writeWidth(px))
