// Finding where a text-search hit is in a page: the first place, in reading order, where one
// of the searched words stands. Words compare as the index compares them: letter case and
// diacritics do not count ("cafe" finds "Café"), and the last word of a query typed so far
// may be the start of a longer word.

const WORD_CHAR = /[\p{L}\p{N}]/u

/** A word as the search compares it: decomposed, without combining marks, in lower case. */
export function foldWord(text: string): string {
  return text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase()
}

/** A text folded character by character, with where each folded unit came from. */
interface Folded {
  text: string
  /** For each unit of `text`: the offset in the original of the character it came from... */
  from: number[]
  /** ...and the offset just after that character. */
  to: number[]
}

function foldWithOffsets(text: string): Folded {
  let folded = ''
  const from: number[] = []
  const to: number[] = []
  let offset = 0
  for (const char of text) {
    const piece = foldWord(char)
    for (let i = 0; i < piece.length; i++) {
      from.push(offset)
      to.push(offset + char.length)
    }
    folded += piece
    offset += char.length
  }
  return { text: folded, from, to }
}

export interface SearchTerm {
  /** Folded. */
  word: string
  /** Matches the start of a longer word too. */
  prefix: boolean
}

/**
 * The words to look for: those the snippet marked (whole words as they stand in the page) and
 * those of the query, whose last word may be cut short while the user types.
 */
export function searchTerms(query: string, marked: readonly string[]): SearchTerm[] {
  const terms = new Map<string, SearchTerm>()
  const add = (word: string, prefix: boolean) => {
    const folded = foldWord(word)
    if (folded === '') return
    const known = terms.get(folded)
    if (!known || (prefix && !known.prefix)) terms.set(folded, { word: folded, prefix })
  }
  for (const word of marked) add(word, false)
  const queryWords = query.match(/[\p{L}\p{N}\p{M}]+/gu) ?? []
  queryWords.forEach((word, i) => add(word, i === queryWords.length - 1))
  return [...terms.values()]
}

/** A run of text of the page and the position of its first character. */
export interface TextBlock {
  text: string
  start: number
}

export interface MatchRange {
  from: number
  to: number
}

function firstInText(folded: Folded, terms: readonly SearchTerm[]): { at: number; end: number } | null {
  let best: { at: number; end: number } | null = null
  for (const term of terms) {
    let at = folded.text.indexOf(term.word)
    while (at >= 0 && (best === null || at <= best.at)) {
      const before = at > 0 ? folded.text[at - 1] : ''
      const after = folded.text[at + term.word.length] ?? ''
      const startsWord = !WORD_CHAR.test(before)
      const endsWord = term.prefix || !WORD_CHAR.test(after)
      if (startsWord && endsWord) {
        let end = at + term.word.length
        // A prefix selects the whole word it starts.
        if (term.prefix) while (end < folded.text.length && WORD_CHAR.test(folded.text[end])) end++
        if (best === null || at < best.at || end > best.end) best = { at, end }
        break
      }
      at = folded.text.indexOf(term.word, at + 1)
    }
  }
  return best
}

/** The first match in the blocks, in document positions, or null when none holds a term. */
export function findFirstMatch(blocks: readonly TextBlock[], terms: readonly SearchTerm[]): MatchRange | null {
  if (terms.length === 0) return null
  for (const block of blocks) {
    const folded = foldWithOffsets(block.text)
    const found = firstInText(folded, terms)
    if (!found) continue
    let to = folded.to[found.end - 1]
    // Combining marks written apart from their letter belong to the match.
    while (to < block.text.length && /\p{M}/u.test(block.text[to])) to++
    return { from: block.start + folded.from[found.at], to: block.start + to }
  }
  return null
}
