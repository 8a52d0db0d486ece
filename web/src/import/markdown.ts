// How imported text becomes note body Markdown: escaping, formatted runs, tables and the
// joining of the blocks collected while a document is read.

const NEEDS_ESCAPE = /[\\`*_[\]<>|~&]/

/** Plain text taken from a document, with every Markdown-active character made literal. */
export function escapeText(text: string): string {
  if (!NEEDS_ESCAPE.test(text)) return text
  return text.replace(/[\\`*_[\]<>|~]/g, '\\$&').replace(/&(?=[A-Za-z#])/g, '&amp;')
}

/**
 * A line that would start a Markdown block gets a backslash before the starter. Leading
 * whitespace would make an indented code block, so its first character is written as a
 * character reference, the way the editor writes a paragraph that starts with a space.
 */
export function escapeLineStart(line: string): string {
  const lead = /^[ \t]*/.exec(line)![0]
  let rest = line.slice(lead.length)
  if (/^#{1,6}(?:[ \t]|$)/.test(rest) || /^[-+*>][ \t]/.test(rest) || /^-{3,}[ \t]*$/.test(rest) || /^=+[ \t]*$/.test(rest)) {
    rest = `\\${rest}`
  } else {
    const numbered = /^(\d+)([.)])(?=[ \t]|$)/.exec(rest)
    if (numbered) rest = `${numbered[1]}\\${rest.slice(numbered[1].length)}`
  }
  if (lead === '') return rest
  return (lead[0] === '\t' ? '&#9;' : '&#32;') + lead.slice(1) + rest
}

/** One piece of text with one formatting, as documents store it. */
export interface Run {
  text: string
  bold?: boolean
  italic?: boolean
  underline?: boolean
  strike?: boolean
  /** A CSS colour such as "#c00000". */
  color?: string
  highlight?: string
  link?: string
}

function sameFormat(a: Run, b: Run): boolean {
  return (
    !!a.bold === !!b.bold &&
    !!a.italic === !!b.italic &&
    !!a.underline === !!b.underline &&
    !!a.strike === !!b.strike &&
    a.color === b.color &&
    a.highlight === b.highlight &&
    a.link === b.link
  )
}

/**
 * A run with the same formatting and other text. Written out rather than spread: documents
 * have hundreds of thousands of runs, and spreading objects is many times slower.
 */
export function withText(run: Run, text: string): Run {
  return {
    text,
    bold: run.bold,
    italic: run.italic,
    underline: run.underline,
    strike: run.strike,
    color: run.color,
    highlight: run.highlight,
    link: run.link,
  }
}

/** Adjacent runs with equal formatting merged; runs without text dropped. */
export function mergeRuns(runs: Run[]): Run[] {
  const merged: Run[] = []
  for (const run of runs) {
    if (run.text === '') continue
    const last = merged[merged.length - 1]
    if (last && sameFormat(last, run)) merged[merged.length - 1] = withText(last, last.text + run.text)
    else merged.push(withText(run, run.text))
  }
  return merged
}

/** A link target with parentheses and whitespace percent-encoded, so it stays one Markdown target. */
export function linkTarget(url: string): string {
  return url.replace(/[()\s]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0')}`)
}

/** One formatting of a run, with the text that opens and closes it. */
interface Mark {
  key: string
  open: string
  close: string
}

/** The run's marks, outermost first: link, bold, italic, strike, underline, highlight, colour. */
function marksOf(run: Run): Mark[] {
  const marks: Mark[] = []
  if (run.link) marks.push({ key: `link:${run.link}`, open: '[', close: `](${linkTarget(run.link)})` })
  if (run.bold) marks.push({ key: 'bold', open: '**', close: '**' })
  if (run.italic) marks.push({ key: 'italic', open: '*', close: '*' })
  if (run.strike) marks.push({ key: 'strike', open: '~~', close: '~~' })
  if (run.underline) marks.push({ key: 'underline', open: '<u>', close: '</u>' })
  if (run.highlight) {
    const c = run.highlight
    marks.push({ key: `highlight:${c}`, open: `<mark data-color="${c}" style="background-color: ${c}; color: inherit">`, close: '</mark>' })
  }
  if (run.color) marks.push({ key: `color:${run.color}`, open: `<span style="color: ${run.color}">`, close: '</span>' })
  return marks
}

/**
 * Runs written as Markdown inline text (no newlines expected inside). A formatting shared by
 * neighbouring runs stays open across them, so "*ita~~li~~c*" is written rather than
 * "*ita**~~li~~**c*", which Markdown would read as bold. White space at the edges of a run
 * stays outside its delimiters.
 */
export function formatRuns(runs: Run[]): string {
  let out = ''
  let active: Mark[] = []
  let space = ''
  for (const run of mergeRuns(runs)) {
    // trim() takes away exactly the characters \s matches.
    const core = run.text.trim()
    if (core === '') {
      space += run.text
      continue
    }
    const leadLength = run.text.length - run.text.trimStart().length
    const lead = run.text.slice(0, leadLength)
    const trail = run.text.slice(leadLength + core.length)
    const wanted = marksOf(run)
    const wantedKeys = new Set(wanted.map((m) => m.key))
    // Marks already open come first, in the order they were opened, so they can stay open.
    const ordered = [...active.filter((m) => wantedKeys.has(m.key)), ...wanted.filter((m) => !active.some((a) => a.key === m.key))]
    let keep = 0
    while (keep < active.length && keep < ordered.length && active[keep].key === ordered[keep].key) keep++
    for (let i = active.length - 1; i >= keep; i--) out += active[i].close
    out += space + lead
    for (const mark of ordered.slice(keep)) out += mark.open
    out += escapeText(core)
    active = ordered
    space = trail
  }
  for (let i = active.length - 1; i >= 0; i--) out += active[i].close
  return out + space
}

/** Runs split at the newlines inside their text, one list of runs per line. */
export function splitRunLines(runs: Run[]): Run[][] {
  const lines: Run[][] = [[]]
  for (const run of runs) {
    if (!run.text.includes('\n')) {
      if (run.text !== '') lines[lines.length - 1].push(run)
      continue
    }
    run.text.split('\n').forEach((part, i) => {
      if (i > 0) lines.push([])
      if (part !== '') lines[lines.length - 1].push(withText(run, part))
    })
  }
  return lines
}

export function runsText(runs: Run[]): string {
  return runs.map((r) => r.text).join('')
}

/** A table cell's Markdown from plain text: escaped, trimmed, line breaks kept as <br>. */
export function cellFromText(text: string): string {
  return escapeText(text.replace(/\r\n?/g, '\n').trim())
}

/**
 * A pipe table: rows padded to the widest, the first row the header. Cells are Markdown
 * already; they are trimmed, newlines become <br>, and a blank cell is one space.
 */
export function tableMarkdown(rows: string[][]): string {
  const width = Math.max(0, ...rows.map((r) => r.length))
  if (rows.length === 0 || width === 0) return ''
  const line = (cells: string[]) => {
    const padded = [...cells, ...Array<string>(width - cells.length).fill('')]
    const texts = padded.map((cell) => cell.trim().replace(/\s*\n\s*/g, '<br>') || ' ')
    return `| ${texts.join(' | ')} |`
  }
  const out = [line(rows[0]), line(Array<string>(width).fill('---'))]
  for (const row of rows.slice(1)) out.push(line(row))
  return out.join('\n')
}

export type ListMarker = '-' | '1.'

type Block =
  | { kind: 'line'; text: string }
  | { kind: 'item'; level: number; marker: ListMarker; text: string }
  | { kind: 'block'; text: string }
  | { kind: 'blank' }

/**
 * Collects the blocks of an imported document and joins them: adjacent lines (and adjacent
 * list items) stay on consecutive lines, everything else is separated by a blank line.
 */
export class BlockWriter {
  private blocks: Block[] = []
  private lastItem: { level: number; marker: ListMarker } | null = null

  line(text: string): void {
    this.push({ kind: 'line', text })
  }

  /** A list item; its level is at most one deeper than the list item before it. */
  item(level: number, marker: ListMarker, text: string): void {
    const clamped = Math.max(0, Math.min(level, this.lastItem ? this.lastItem.level + 1 : 0))
    // A bullet list and a numbered list side by side must not merge into one list.
    if (clamped === 0 && this.lastItem?.level === 0 && this.lastItem.marker !== marker) this.blank()
    this.push({ kind: 'item', level: clamped, marker, text: escapeLineStart(text) })
    this.lastItem = { level: clamped, marker }
  }

  block(text: string): void {
    if (text !== '') this.push({ kind: 'block', text })
  }

  blank(): void {
    this.blocks.push({ kind: 'blank' })
  }

  private push(block: Block): void {
    if (block.kind !== 'item') this.lastItem = null
    this.blocks.push(block)
  }

  get empty(): boolean {
    return !this.blocks.some((b) => b.kind !== 'blank')
  }

  toMarkdown(): string {
    let out = ''
    let previous: Block | null = null
    let gap = false
    for (const block of this.blocks) {
      if (block.kind === 'blank') {
        gap = true
        continue
      }
      if (previous) {
        const tight = !gap && previous.kind === block.kind && (block.kind === 'line' || block.kind === 'item')
        out += tight ? '\n' : '\n\n'
      }
      out += block.kind === 'item' ? `${'    '.repeat(block.level)}${block.marker} ${block.text}` : block.text
      previous = block
      gap = false
    }
    return out
  }
}

/** The warnings of one import: duplicates dropped, first occurrence first. */
export class Warnings {
  private list: string[] = []

  add(text: string): void {
    if (!this.list.includes(text)) this.list.push(text)
  }

  get all(): string[] {
    return [...this.list]
  }
}
