// Page blocks written as note Markdown: paragraphs with bold and italic, list items,
// headings by text size, tables, and figures with their text as a quotation.

import { escapeLineStart, escapeText, formatRuns } from '../markdown'
import type { Line, TableBlock, TextBlock, TextRun } from './layout'

export interface ImageBlock {
  kind: 'image'
  markdown: string
  top: number
  /** The text found inside the figure. */
  text: (TextBlock | TableBlock)[]
}

export type PageBlock = TextBlock | TableBlock | ImageBlock

/** A written block: its Markdown and whether it is a list item (list items sit on adjacent lines). */
interface Written {
  markdown: string
  listItem: boolean
}

const BULLET = /^[•◦▪●○■□➢►\-–*\uf0b7\uf0a7\uf0d8\uf076\uf0fc\uf0a8]\s+/
const NUMBERED = /^(\d{1,3})[.)]\s+/

/** The runs of a block's lines joined: hyphenated words rejoined, other line ends a space. */
export function joinLines(lines: Line[]): TextRun[] {
  const runs: TextRun[] = []
  lines.forEach((line, i) => {
    const lineRuns = line.runs.map((r) => ({ ...r }))
    if (i > 0) {
      const previous = runs[runs.length - 1]
      const next = lineRuns.map((r) => r.text).join('').trimStart()
      const hyphenated = previous && /\p{L}-$/u.test(previous.text) && /^\p{Ll}/u.test(next)
      const soft = previous && /\u00ad$/.test(previous.text)
      if (hyphenated || soft) {
        previous.text = previous.text.slice(0, -1)
        if (lineRuns[0]) lineRuns[0].text = lineRuns[0].text.trimStart()
      } else runs.push({ text: ' ', bold: false, italic: false })
    }
    runs.push(...lineRuns)
  })
  // Soft hyphens mark where a word may break; inside the text they are invisible.
  for (const run of runs) run.text = run.text.replace(/\u00ad/g, '').replace(/\s+/g, ' ')
  return runs
}

/** Drops the first `count` characters from the runs. */
function dropChars(runs: TextRun[], count: number): TextRun[] {
  const out: TextRun[] = []
  let left = count
  for (const run of runs) {
    if (left >= run.text.length) {
      left -= run.text.length
      continue
    }
    out.push({ ...run, text: run.text.slice(left) })
    left = 0
  }
  return out
}

function format(runs: TextRun[]): string {
  return formatRuns(runs).trim()
}

/** Heading level from the ratio of the block's largest size to the body size, or 0. */
export function headingLevel(size: number, bodySize: number): number {
  const ratio = size / bodySize
  if (ratio >= 1.6) return 1
  if (ratio >= 1.3) return 2
  if (ratio >= 1.12) return 3
  return 0
}

export function writeTextBlock(block: TextBlock, bodySize: number, inFigure: boolean): Written {
  const runs = joinLines(block.lines)
  const text = runs.map((r) => r.text).join('')
  const lead = text.length - text.trimStart().length
  const trimmed = text.trimStart()
  const bullet = BULLET.exec(trimmed)
  if (bullet) return { markdown: `- ${format(dropChars(runs, lead + bullet[0].length))}`, listItem: true }
  const numbered = NUMBERED.exec(trimmed)
  if (numbered) return { markdown: `${numbered[1]}. ${format(dropChars(runs, lead + numbered[0].length))}`, listItem: true }
  const size = Math.max(...block.lines.map((l) => l.size))
  const level = !inFigure && trimmed.trim().length <= 120 ? headingLevel(size, bodySize) : 0
  if (level > 0) return { markdown: `${'#'.repeat(level)} ${escapeText(trimmed.trim())}`, listItem: false }
  return { markdown: escapeLineStart(format(runs)), listItem: false }
}

function writeBlock(block: PageBlock, bodySize: number): Written {
  if (block.kind === 'table') return { markdown: block.markdown, listItem: false }
  if (block.kind === 'text') return writeTextBlock(block, bodySize, false)
  if (block.text.length === 0) return { markdown: block.markdown, listItem: false }
  // The figure's own text follows it as a quotation.
  let quote = ''
  let previous: Written | null = null
  for (const inner of block.text) {
    const written = inner.kind === 'text' ? writeTextBlock(inner, bodySize, true) : { markdown: inner.markdown, listItem: false }
    if (previous) quote += previous.listItem && written.listItem ? '\n' : '\n>\n'
    quote += written.markdown
      .split('\n')
      .map((line) => `> ${line}`)
      .join('\n')
    previous = written
  }
  return { markdown: `${block.markdown}\n\n${quote}`, listItem: false }
}

/** A page's blocks, in order: blank lines between blocks, a single newline between list items. */
export function writePage(blocks: PageBlock[], bodySize: number): string {
  let out = ''
  let previous: Written | null = null
  for (const block of blocks) {
    const written = writeBlock(block, bodySize)
    if (written.markdown.trim() === '') continue
    if (previous) out += previous.listItem && written.listItem ? '\n' : '\n\n'
    out += written.markdown
    previous = written
  }
  return out
}
