// The word count at the bottom right of the editor.

export interface Counts {
  words: number
  chars: number
}

export function countText(text: string): Counts {
  const trimmed = text.replace(/\s+$/u, '')
  const words = trimmed.match(/\S+/gu)?.length ?? 0
  return { words, chars: [...trimmed].length }
}

export function countLabel(counts: Counts, selected: boolean): string {
  const body = `${counts.words} words · ${counts.chars} chars`
  return selected ? `Selected ${body}` : body
}
