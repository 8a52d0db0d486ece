// Snippets of text search: the backend marks each matched word with U+E000 before it and
// U+E001 after it. The page turns them into parts to render as plain text nodes, so nothing in
// a note's text is ever read as markup.

export const MATCH_START = '\uE000'
export const MATCH_END = '\uE001'

export interface SnippetPart {
  text: string
  match: boolean
}

/**
 * The snippet as runs of plain and matched text. A mark without its partner closes or opens
 * nothing: an end mark outside a match is dropped, and a match left open runs to the end.
 */
export function snippetParts(snippet: string): SnippetPart[] {
  const parts: SnippetPart[] = []
  let match = false
  let run = ''
  const flush = () => {
    if (run === '') return
    const last = parts[parts.length - 1]
    if (last && last.match === match) last.text += run
    else parts.push({ text: run, match })
    run = ''
  }
  for (const char of snippet) {
    if (char === MATCH_START || char === MATCH_END) {
      flush()
      match = char === MATCH_START
    } else run += char
  }
  flush()
  return parts
}

/** The distinct words the snippet shows as matched, in order. */
export function matchedWords(snippet: string): string[] {
  const words = snippetParts(snippet)
    .filter((part) => part.match)
    .map((part) => part.text.trim())
    .filter((word) => word !== '')
  return [...new Set(words)]
}

/** The snippet's text without marks (for tooltips and accessible names). */
export function snippetText(snippet: string): string {
  return snippetParts(snippet)
    .map((part) => part.text)
    .join('')
}
