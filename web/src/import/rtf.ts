// RTF documents reduced to their text. Paragraph ends come out as CR and table cell and row
// ends as 0x07, the way old Word files store them, so both are read into lines and tables alike.
// List paragraphs (those with a list label) start with LIST_MARK, their level and kind.

import { LIST_MARK } from './doc'
import { decodeWindows1252 } from './text'

const SKIPPED_DESTINATIONS = new Set([
  'fonttbl',
  'colortbl',
  'stylesheet',
  'info',
  'pict',
  'object',
  'header',
  'headerl',
  'headerr',
  'headerf',
  'footer',
  'footerl',
  'footerr',
  'footerf',
  'footnote',
  'listtable',
  'listoverridetable',
  'rsidtbl',
  'themedata',
  'colorschememapping',
  'latentstyles',
  'datastore',
  'xmlnstbl',
  'generator',
])

/** Control words that stand for a character. */
const SYMBOLS: Record<string, string> = {
  line: '\n',
  tab: '\t',
  emdash: '—',
  endash: '–',
  bullet: '•',
  lquote: '‘',
  rquote: '’',
  ldblquote: '“',
  rdblquote: '”',
}

function cp1252(code: number): string {
  return decodeWindows1252(Uint8Array.of(code))
}

interface GroupState {
  skip: boolean
  /** Inside a list label ({\\listtext …} or {\\pntext …}): its text is the list marker. */
  label: boolean
  /** The paragraph's list level (\\ilvl) and left indent (\\li), reset by \\pard. */
  ilvl: number
  indent: number
  /** How many fallback characters follow a \u character (\ucN). */
  uc: number
}

/** The text of an RTF document (bytes read as Windows-1252), with Word's paragraph and cell marks. */
export function rtfToText(bytes: Uint8Array): string {
  const src = decodeWindows1252(bytes)
  let out = ''
  let state: GroupState = { skip: false, label: false, ilvl: 0, indent: 0, uc: 1 }
  const stack: GroupState[] = []
  /** Fallback characters still to drop after a \u character. */
  let pendingSkip = 0
  let groupStart = false
  // The paragraph being read: where its text starts and its list label.
  let paragraphStart = 0
  let label: string | null = null
  // Indents of the list items above, outermost first: a deeper indent nests the item one level
  // further, as lists of different list ids are often nested by indent alone.
  let indents: number[] = []
  const listLevel = (): number => {
    if (state.indent <= 0) return state.ilvl
    while (indents.length > 0 && indents[indents.length - 1] > state.indent) indents.pop()
    if (indents[indents.length - 1] !== state.indent) indents.push(state.indent)
    return indents.length - 1
  }
  const emit = (text: string) => {
    if (pendingSkip > 0) {
      pendingSkip--
      return
    }
    if (state.skip) return
    if (state.label) label = (label ?? '') + text
    else out += text.replaceAll(LIST_MARK, '')
  }
  const endParagraph = (mark: string) => {
    if (state.skip) return
    if (label !== null) {
      const numbered = /^\s*\(?[0-9A-Za-z]{1,4}[.)]/.test(label)
      const level = Math.min(9, listLevel())
      out = out.slice(0, paragraphStart) + LIST_MARK + String(level) + (numbered ? '1' : '-') + out.slice(paragraphStart)
    } else indents = []
    out += mark
    paragraphStart = out.length
    label = null
  }
  let i = 0
  while (i < src.length) {
    const c = src[i]
    if (c === '{') {
      stack.push(state)
      state = { ...state }
      groupStart = true
      pendingSkip = 0
      i++
      continue
    }
    if (c === '}') {
      state = stack.pop() ?? state
      groupStart = false
      pendingSkip = 0
      i++
      continue
    }
    const atGroupStart = groupStart
    groupStart = false
    if (c === '\r' || c === '\n') {
      i++
      continue
    }
    if (c !== '\\') {
      emit(c)
      i++
      continue
    }
    const next = src[i + 1]
    if (next === undefined) break
    if (next === '*') {
      // An optional destination: skipped with everything inside it.
      if (atGroupStart) state.skip = true
      i += 2
      continue
    }
    if (next === "'") {
      const code = Number.parseInt(src.slice(i + 2, i + 4), 16)
      if (Number.isFinite(code)) emit(cp1252(code))
      i += 4
      continue
    }
    if (!/[A-Za-z]/.test(next)) {
      // Control symbols.
      if (next === '~') emit(' ')
      else if (next === '_') emit('-')
      else if (next === '\\' || next === '{' || next === '}') emit(next)
      else if (next === '\r' || next === '\n') endParagraph('\r')
      i += 2
      continue
    }
    const word = /^([A-Za-z]+)(-?\d+)? ?/.exec(src.slice(i + 1, i + 40))!
    i += 1 + word[0].length
    const name = word[1]
    const param = word[2] === undefined ? null : Number(word[2])
    if (name === 'bin' && param !== null && param > 0) {
      i += param
      continue
    }
    if (atGroupStart && SKIPPED_DESTINATIONS.has(name)) {
      state.skip = true
      continue
    }
    if (atGroupStart && (name === 'listtext' || name === 'pntext')) {
      state.label = true
      label = ''
      continue
    }
    if (name === 'pard') {
      state.ilvl = 0
      state.indent = 0
    } else if (name === 'ilvl' && param !== null) state.ilvl = Math.max(0, Math.min(8, param))
    else if ((name === 'li' || name === 'lin') && param !== null) state.indent = param
    if (name === 'par' || name === 'cell' || name === 'row') {
      endParagraph(name === 'par' ? '\r' : '\x07')
      continue
    }
    if (name === 'uc' && param !== null) {
      state.uc = Math.max(0, param)
      continue
    }
    if (name === 'u' && param !== null) {
      emit(String.fromCharCode((param + 65536) % 65536))
      pendingSkip = state.uc
      continue
    }
    const symbol = SYMBOLS[name]
    if (symbol !== undefined) emit(symbol)
  }
  return out
}
