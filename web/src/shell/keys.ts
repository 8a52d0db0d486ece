// Key descriptions as the user reads them: "Ctrl+S" everywhere, "⌘S" on a Mac.

export interface PlatformInfo {
  platform: string
  userAgent: string
}

function currentPlatform(): PlatformInfo {
  if (typeof navigator === 'undefined') return { platform: '', userAgent: '' }
  return { platform: navigator.platform ?? '', userAgent: navigator.userAgent ?? '' }
}

/** A Mac, but not an iPhone or iPad. */
export function isMac(info: PlatformInfo = currentPlatform()): boolean {
  const text = `${info.platform} ${info.userAgent}`
  return text.includes('Mac') && !/iPhone|iPad/.test(text)
}

/** Converts "Ctrl+", "Shift+" and "Alt+" to the Mac's symbols; elsewhere labels stay as written. */
export function keyLabel(keys: string, mac: boolean = isMac()): string {
  if (!mac) return keys
  return keys
    .replace(/Ctrl\+(?=(scroll|wheel))/gi, '⌘ ')
    .replace(/Ctrl\+/g, '⌘')
    .replace(/Shift\+/g, '⇧')
    .replace(/Alt\+/g, '⌥')
}

/** "Save note (Ctrl+S)"; on a Mac "Save note (⌘S)". */
export function tooltip(label: string, primaryKey: string, mac: boolean = isMac()): string {
  return `${label} (${keyLabel(primaryKey, mac)})`
}

/** Ctrl, or Command on a Mac: every binding written with Ctrl answers to both. */
export function hasCtrl(event: { ctrlKey: boolean; metaKey: boolean }): boolean {
  return event.ctrlKey || event.metaKey
}
