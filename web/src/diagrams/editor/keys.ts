// The full-screen editor's keys: which command a key press asks for.

export type KeyCommand =
  | { name: 'undo' | 'redo' | 'copy' | 'cut' | 'paste' | 'duplicate' | 'selectAll' | 'group' | 'ungroup' | 'lock' }
  | { name: 'copyStyle' | 'pasteStyle' | 'zoomIn' | 'zoomOut' | 'fit' | 'zoomSelection' | 'addRight' | 'delete' | 'edit' | 'escape' }
  | { name: 'nudge'; dx: number; dy: number }
  | { name: 'type'; text: string }

export interface KeyPress {
  key: string
  code: string
  ctrlKey: boolean
  metaKey: boolean
  shiftKey: boolean
  altKey: boolean
}

const ARROWS: Record<string, [number, number]> = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }

export function keyCommand(event: KeyPress): KeyCommand | null {
  const ctrl = event.ctrlKey || event.metaKey
  // Letters by their place on the keyboard, so Alt combinations that type other characters still count.
  const letter = event.code.startsWith('Key') ? event.code.slice(3).toLowerCase() : event.key.toLowerCase()
  if (ctrl && event.altKey) {
    if (letter === 'c') return { name: 'copyStyle' }
    if (letter === 'v') return { name: 'pasteStyle' }
    return null
  }
  if (ctrl) {
    if (letter === 'z') return { name: event.shiftKey ? 'redo' : 'undo' }
    if (letter === 'y') return { name: 'redo' }
    if (letter === 'g') return { name: event.shiftKey ? 'ungroup' : 'group' }
    const plain: Record<string, KeyCommand['name']> = { c: 'copy', x: 'cut', v: 'paste', d: 'duplicate', a: 'selectAll', l: 'lock' }
    if (plain[letter] && !event.shiftKey) return { name: plain[letter] } as KeyCommand
    if (event.key === '=' || event.key === '+') return { name: 'zoomIn' }
    if (event.key === '-' || event.key === '_') return { name: 'zoomOut' }
    if (event.key === '0' || event.code === 'Digit0') return { name: 'fit' }
    return null
  }
  if (event.altKey) return null
  if (event.shiftKey && event.code === 'Digit2') return { name: 'zoomSelection' }
  const arrow = ARROWS[event.key]
  if (arrow) {
    const step = event.shiftKey ? 10 : 1
    return { name: 'nudge', dx: arrow[0] * step, dy: arrow[1] * step }
  }
  switch (event.key) {
    case 'Tab':
      return event.shiftKey ? null : { name: 'addRight' }
    case 'Delete':
    case 'Backspace':
      return { name: 'delete' }
    case 'Enter':
    case 'F2':
      return { name: 'edit' }
    case 'Escape':
      return { name: 'escape' }
  }
  if (event.key.length === 1 && event.key !== ' ') return { name: 'type', text: event.key }
  return null
}
