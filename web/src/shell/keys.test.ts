import { describe, expect, it } from 'vitest'
import { isMac, keyLabel, tooltip } from './keys'

describe('key labels', () => {
  it.each([
    ['Ctrl+S', '⌘S'],
    ['Ctrl+Shift+N', '⌘⇧N'],
    ['Ctrl+Alt+1', '⌘⌥1'],
    ['Shift+Enter', '⇧Enter'],
    ['Ctrl+Scroll up', '⌘ Scroll up'],
    ['Ctrl+Wheel', '⌘ Wheel'],
    ['Esc', 'Esc'],
  ])('%s on a Mac is %s', (keys, mac) => {
    expect(keyLabel(keys, true)).toBe(mac)
    expect(keyLabel(keys, false)).toBe(keys)
  })

  it('builds tooltips from the label and the primary key', () => {
    expect(tooltip('Save note', 'Ctrl+S', true)).toBe('Save note (⌘S)')
    expect(tooltip('Save note', 'Ctrl+S', false)).toBe('Save note (Ctrl+S)')
  })

  it('recognises a Mac but not an iPhone or iPad', () => {
    expect(isMac({ platform: 'MacIntel', userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)' })).toBe(true)
    expect(isMac({ platform: 'iPhone', userAgent: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)' })).toBe(false)
    expect(isMac({ platform: 'MacIntel', userAgent: 'Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)' })).toBe(false)
    expect(isMac({ platform: 'Linux x86_64', userAgent: 'Mozilla/5.0 (X11; Linux x86_64)' })).toBe(false)
  })
})
