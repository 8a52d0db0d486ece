// The tag field's rules, and how many chips fit a width.

/** A typed tag as stored: trimmed, leading "#" and "$" removed, trimmed again. */
export const cleanTag = (text: string) => text.trim().replace(/^[#$]+/, '').trim()

/** The tags with `text` added; the same list when it is empty or already there in any case. */
export function withTag(tags: readonly string[], text: string): string[] {
  const tag = cleanTag(text)
  if (!tag || tags.some((t) => t.toLowerCase() === tag.toLowerCase())) return [...tags]
  return [...tags, tag]
}

/** A tag as a chip shows it. */
export const tagLabel = (tag: string) => tag.replace(/^[#$]+/, '')

/**
 * How many chips of the given widths fit into `available` pixels with `gap` between them; when
 * not all fit, room is kept for the "…" chip of width `more`.
 */
export function chipsThatFit(widths: readonly number[], available: number, gap: number, more: number): number {
  const total = widths.reduce((sum, w, i) => sum + w + (i ? gap : 0), 0)
  if (total <= available) return widths.length
  let used = 0
  for (let i = 0; i < widths.length; i++) {
    const next = used + (i ? gap : 0) + widths[i]
    if (next + gap + more > available) return i
    used = next
  }
  return widths.length
}
