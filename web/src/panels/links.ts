// The note links of a page's body, for the links sidebar's "On this page".

const NOTE_LINK = /\]\(\s*<?duzarer:\/\/([^)\s>]+)/gi

/**
 * The ids of the notes the body links to ("duzarer://" targets of Markdown links, the scheme in
 * any case), URL-decoded when possible, each once in order of first appearance, without `self`.
 */
export function noteLinks(body: string, self: string | null): string[] {
  const seen = new Set<string>()
  for (const match of body.matchAll(NOTE_LINK)) {
    let id = match[1]
    try {
      id = decodeURIComponent(id)
    } catch {
      // A malformed escape is kept as written.
    }
    if (id && id !== self) seen.add(id)
  }
  return [...seen]
}
