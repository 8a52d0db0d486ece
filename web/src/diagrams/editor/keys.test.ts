import { describe, expect, test } from 'vitest'
import { keyCommand, type KeyPress } from './keys'

const press = (key: string, extra: Partial<KeyPress> = {}): KeyPress => ({
  key,
  code: /^[a-z]$/i.test(key) ? `Key${key.toUpperCase()}` : '',
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...extra,
})

describe('diagram keys', () => {
  test.each([
    [press('z', { ctrlKey: true }), 'undo'],
    [press('Z', { ctrlKey: true, shiftKey: true }), 'redo'],
    [press('y', { metaKey: true }), 'redo'],
    [press('c', { ctrlKey: true }), 'copy'],
    [press('ç', { metaKey: true, altKey: true, code: 'KeyC' }), 'copyStyle'],
    [press('v', { ctrlKey: true, altKey: true }), 'pasteStyle'],
    [press('G', { ctrlKey: true, shiftKey: true }), 'ungroup'],
    [press('=', { ctrlKey: true }), 'zoomIn'],
    [press('-', { ctrlKey: true }), 'zoomOut'],
    [press('0', { ctrlKey: true, code: 'Digit0' }), 'fit'],
    [press('@', { shiftKey: true, code: 'Digit2' }), 'zoomSelection'],
    [press('Tab'), 'addRight'],
    [press('Backspace'), 'delete'],
    [press('F2'), 'edit'],
    [press('Escape'), 'escape'],
    [press('q'), 'type'],
  ])('%o asks for %s', (event, name) => {
    expect(keyCommand(event)?.name).toBe(name)
  })

  test('arrows nudge by 1, with Shift by 10; unbound combinations ask for nothing', () => {
    expect(keyCommand(press('ArrowLeft'))).toEqual({ name: 'nudge', dx: -1, dy: 0 })
    expect(keyCommand(press('ArrowDown', { shiftKey: true }))).toEqual({ name: 'nudge', dx: 0, dy: 10 })
    expect(keyCommand(press('q', { ctrlKey: true }))).toBeNull()
    expect(keyCommand(press('x', { altKey: true }))).toBeNull()
    expect(keyCommand(press(' '))).toBeNull()
  })
})
