// The search-query syntax shared by the home search and the graph filters:
// free text first, then runs starting with "#" (a tag) or "$" (a subject).

export interface SearchQuery {
  text: string
  tags: string[]
  subjects: string[]
}

function cleanRun(run: string): string {
  let value = run.trim()
  if (value.length >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.slice(1, -1)
  return value.trim()
}

export function parseSearchQuery(query: string): SearchQuery {
  const first = query.search(/[#$]/)
  if (first < 0) return { text: query.trim(), tags: [], subjects: [] }
  const result: SearchQuery = { text: query.slice(0, first).trim(), tags: [], subjects: [] }
  for (const match of query.slice(first).matchAll(/([#$])([^#$]*)/g)) {
    const value = cleanRun(match[2])
    if (!value) continue
    if (match[1] === '#') result.tags.push(value)
    else result.subjects.push(value)
  }
  return result
}
