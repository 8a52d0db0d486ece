import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  PrefsMirror,
  SAVE_DELAY_MS,
  localPrefStore,
  readBool,
  readGroupSelection,
  readHomeView,
  readList,
  readOpacity,
  readStartupWindow,
  readWidth,
  writeWidth,
} from './prefs'

describe('reading preferences', () => {
  it('booleans: missing gives the default, only "off" is off', () => {
    expect(readBool(null, true)).toBe(true)
    expect(readBool(null, false)).toBe(false)
    expect(readBool('off', true)).toBe(false)
    expect(readBool('on', false)).toBe(true)
    expect(readBool('', false)).toBe(true)
    expect(readBool('OFF', true)).toBe(true)
  })

  it.each([
    [null, ['en', 'en-GB']],
    ['not json', ['en', 'en-GB']],
    ['{"a":1}', ['en', 'en-GB']],
    ['"en"', ['en', 'en-GB']],
    ['[]', []],
    ['["fr", 3, null, "de"]', ['fr', 'de']],
  ])('list %j reads as %j', (raw, list) => {
    expect(readList(raw, ['en', 'en-GB'])).toEqual(list)
  })

  it.each([
    [null, 100],
    ['30', 50],
    ['abc', 100],
    ['', 100],
    ['75', 75],
    ['74.6', 75],
    ['250', 100],
    ['-5', 50],
  ])('opacity %j reads as %d', (raw, percent) => {
    expect(readOpacity(raw)).toBe(percent)
  })

  it.each([
    [null, null],
    ['', null],
    ['280', 280],
    ['0', null],
    ['-40', null],
    ['12.5', null],
    ['Infinity', null],
    ['wide', null],
  ])('width %j reads as %j', (raw, width) => {
    expect(readWidth(raw)).toBe(width)
  })

  it('writes widths rounded, and null as empty', () => {
    expect(writeWidth(280.6)).toBe('281')
    expect(writeWidth(null)).toBe('')
  })

  it('tells the empty group from no selection', () => {
    expect(readGroupSelection('')).toBeNull()
    expect(readGroupSelection(null)).toBeNull()
    expect(readGroupSelection('$')).toBe('')
    expect(readGroupSelection('$Physics')).toBe('Physics')
  })

  it('reads choices with their defaults', () => {
    expect(readHomeView('tags')).toBe('tags')
    expect(readHomeView('grid')).toBe('notes')
    expect(readStartupWindow('half')).toBe('half')
    expect(readStartupWindow('Half')).toBe('full')
  })
})

describe('PrefsMirror', () => {
  let saves: Record<string, string>[]
  let injected: boolean
  const mirror = () =>
    new PrefsMirror({
      store: localPrefStore(() => window.localStorage),
      save: async (prefs) => {
        saves.push(prefs)
      },
      hasInjectedGlobal: () => injected,
    })

  beforeEach(() => {
    vi.useFakeTimers()
    window.localStorage.clear()
    saves = []
    injected = true
  })
  afterEach(() => vi.useRealTimers())

  it('writes injected "vederuzo:" text entries into local storage and leaves others alone', () => {
    window.localStorage.setItem('vederuzo:accent', 'rose')
    window.localStorage.setItem('vederuzo:zoom', '1.5')
    mirror().applyInjected({ 'vederuzo:accent': 'teal', 'vederuzo:homeOpacity': 80, other: 'x' })
    expect(window.localStorage.getItem('vederuzo:accent')).toBe('teal')
    expect(window.localStorage.getItem('vederuzo:zoom')).toBe('1.5')
    expect(window.localStorage.getItem('vederuzo:homeOpacity')).toBeNull()
    expect(window.localStorage.getItem('other')).toBeNull()
    vi.advanceTimersByTime(1000)
    expect(saves).toEqual([])
  })

  it('with no settings file yet, sends the local preferences 150 ms after start', () => {
    window.localStorage.setItem('vederuzo:accent', 'rose')
    window.localStorage.setItem('unrelated', 'x')
    mirror().applyInjected(null)
    vi.advanceTimersByTime(SAVE_DELAY_MS - 1)
    expect(saves).toEqual([])
    vi.advanceTimersByTime(1)
    expect(saves).toEqual([{ 'vederuzo:accent': 'rose' }])
  })

  it('collapses a burst of writes into one save holding every key', () => {
    const prefs = mirror()
    for (let i = 0; i < 10; i++) {
      prefs.set(`vederuzo:k${i}`, String(i))
      vi.advanceTimersByTime(10)
    }
    vi.advanceTimersByTime(SAVE_DELAY_MS)
    expect(saves).toHaveLength(1)
    expect(Object.keys(saves[0]).sort()).toEqual([...Array(10).keys()].map((i) => `vederuzo:k${i}`).sort())
  })

  it('writing the value already stored, or removing a missing key, sends nothing and tells no one', () => {
    window.localStorage.setItem('vederuzo:recentPages', '["a"]')
    const prefs = mirror()
    const heard = vi.fn()
    prefs.subscribe('vederuzo:recentPages', heard)
    prefs.set('vederuzo:recentPages', '["a"]')
    prefs.setBool('vederuzo:autoSave', true)
    prefs.setBool('vederuzo:autoSave', true)
    prefs.remove('vederuzo:homeTag')
    vi.advanceTimersByTime(1000)
    // Only the first autoSave write changed anything.
    expect(saves).toEqual([{ 'vederuzo:recentPages': '["a"]', 'vederuzo:autoSave': 'on' }])
    expect(heard).not.toHaveBeenCalled()
    prefs.set('vederuzo:recentPages', '["b","a"]')
    vi.advanceTimersByTime(SAVE_DELAY_MS)
    expect(saves).toHaveLength(2)
    expect(heard).toHaveBeenCalledTimes(1)
  })

  it('flushes a pending save at once, and sends nothing when the global is absent', () => {
    const prefs = mirror()
    prefs.set('vederuzo:zoom', '2')
    prefs.flush()
    expect(saves).toEqual([{ 'vederuzo:zoom': '2' }])
    prefs.flush()
    expect(saves).toHaveLength(1)

    injected = false
    prefs.set('vederuzo:zoom', '3')
    vi.advanceTimersByTime(SAVE_DELAY_MS)
    expect(saves).toHaveLength(1)
  })

  it('caches the hot booleans and keeps the cache in step with its setter', () => {
    const prefs = mirror()
    window.localStorage.setItem('vederuzo:autoSave', 'off')
    expect(prefs.cachedBool('vederuzo:autoSave', true)).toBe(false)
    window.localStorage.setItem('vederuzo:autoSave', 'on')
    expect(prefs.cachedBool('vederuzo:autoSave', true)).toBe(false)
    prefs.setBool('vederuzo:autoSave', true)
    expect(prefs.cachedBool('vederuzo:autoSave', true)).toBe(true)
    expect(window.localStorage.getItem('vederuzo:autoSave')).toBe('on')
  })

  it('ignores storage that refuses access', () => {
    const broken = localPrefStore(() => {
      throw new Error('SecurityError')
    })
    expect(broken.get('vederuzo:zoom')).toBeNull()
    expect(() => broken.set('vederuzo:zoom', '2')).not.toThrow()
    expect(broken.entries()).toEqual({})
  })

  it('ignores a failed save', async () => {
    const prefs = new PrefsMirror({
      store: localPrefStore(() => window.localStorage),
      save: () => Promise.reject(new Error('Couldn\'t encode settings')),
      hasInjectedGlobal: () => true,
    })
    prefs.set('vederuzo:zoom', '2')
    vi.advanceTimersByTime(SAVE_DELAY_MS)
    await Promise.resolve()
    expect(window.localStorage.getItem('vederuzo:zoom')).toBe('2')
  })
})
