// Building the global graph and the local graph around one page from the graph notes and the
// settings. Pure functions: the view only draws what these return.

import { parseSearchQuery, type SearchQuery } from '../shell/searchQuery'
import type { GraphSettings } from './settings'
import type { Edge, EdgeKind, Graph, GraphNote, Vertex } from './types'

const isSearching = (q: SearchQuery) => q.text !== '' || q.tags.length > 0 || q.subjects.length > 0

/**
 * Whether a note matches a query: the free text occurs in its title, subject or one of its
 * tags; every query tag occurs in one of its tags; every query subject occurs in its subject.
 * All tests are case-insensitive substring tests.
 */
export function noteMatches(note: GraphNote, query: SearchQuery): boolean {
  const title = note.title.toLowerCase()
  const subject = note.subject.toLowerCase()
  const tags = note.tags.map((t) => t.toLowerCase())
  const text = query.text.toLowerCase()
  if (text && !title.includes(text) && !subject.includes(text) && !tags.some((t) => t.includes(text))) return false
  if (!query.tags.every((q) => tags.some((t) => t.includes(q.toLowerCase())))) return false
  return query.subjects.every((q) => subject.includes(q.toLowerCase()))
}

/** Link targets may be written URL-encoded; one that does not decode is taken as written. */
function decodeTarget(target: string): string {
  try {
    return decodeURIComponent(target)
  } catch {
    return target
  }
}

const lastSegment = (path: string) => path.split(/[\\/]/).filter(Boolean).pop() ?? path

/** Collects vertices and edges; at most one edge per ordered pair, none from a node to itself. */
class GraphBuilder {
  readonly vertices = new Map<string, Vertex>()
  private readonly edges = new Map<string, Edge>()

  vertex(id: string, make: () => Omit<Vertex, 'id' | 'degree'>): void {
    if (!this.vertices.has(id)) this.vertices.set(id, { id, degree: 0, ...make() })
  }

  edge(source: string, target: string, kind: EdgeKind): void {
    if (source === target) return
    const key = `${source}\u0000${target}`
    if (!this.edges.has(key)) this.edges.set(key, { source, target, kind })
  }

  graph(): Graph {
    return withDegrees([...this.vertices.values()], [...this.edges.values()])
  }
}

/** Fresh vertices with their degrees counted over `edges`. */
function withDegrees(vertices: Vertex[], edges: Edge[]): Graph {
  const degree = new Map<string, number>()
  for (const e of edges) {
    degree.set(e.source, (degree.get(e.source) ?? 0) + 1)
    degree.set(e.target, (degree.get(e.target) ?? 0) + 1)
  }
  return { vertices: vertices.map((v) => ({ ...v, degree: degree.get(v.id) ?? 0 })), edges }
}

export function buildGlobalGraph(notes: readonly GraphNote[], settings: GraphSettings): Graph {
  const query = parseSearchQuery(settings.search)
  const byId = new Map(notes.map((n) => [n.id, n]))
  const kept = isSearching(query) ? notes.filter((n) => noteMatches(n, query)) : notes
  const keptIds = new Set(kept.map((n) => n.id))
  const b = new GraphBuilder()

  for (const note of kept) {
    b.vertex(note.id, () => ({ label: note.title.trim() || 'Untitled', kind: note.kind === 'folder' ? 'notebook' : 'page', note }))
  }
  for (const note of kept) {
    for (const raw of note.links) {
      const target = decodeTarget(raw)
      if (byId.has(target)) {
        if (keptIds.has(target)) b.edge(note.id, target, 'link')
      } else if (!settings.existingOnly) {
        const id = `missing:${target}`
        b.vertex(id, () => ({ label: 'Missing page', kind: 'missing', note: null }))
        b.edge(note.id, id, 'link')
      }
    }
    if (note.folder && keptIds.has(note.folder) && byId.get(note.folder)?.kind === 'folder') b.edge(note.folder, note.id, 'notebook')
    if (settings.showTags) {
      for (const tag of note.tags) {
        if (!tag.trim()) continue
        const id = `tag:${tag.toLowerCase()}`
        b.vertex(id, () => ({ label: `#${tag}`, kind: 'tag', note: null }))
        b.edge(note.id, id, 'tag')
      }
    }
    const subject = note.subject.trim()
    if (settings.showSubjects && subject) {
      const id = `subject:${subject.toLowerCase()}`
      b.vertex(id, () => ({ label: subject, kind: 'subject', note: null }))
      b.edge(note.id, id, 'subject')
    }
    if (settings.showAttachments) {
      for (const path of note.attachments) {
        const id = `att:${path}`
        b.vertex(id, () => ({ label: lastSegment(path), kind: 'attachment', note: null }))
        b.edge(note.id, id, 'attachment')
      }
    }
  }

  const graph = b.graph()
  const vertices = settings.showOrphans ? graph.vertices : graph.vertices.filter((v) => v.degree > 0)
  colourGroups(vertices, settings)
  return { vertices, edges: graph.edges }
}

/** Each node with a note takes the colour of the first group whose query matches it. */
function colourGroups(vertices: Vertex[], settings: GraphSettings): void {
  const groups = settings.groups.filter((g) => g.query.trim()).map((g) => ({ color: g.color, query: parseSearchQuery(g.query) }))
  if (groups.length === 0) return
  for (const v of vertices) {
    if (!v.note) continue
    const note = v.note
    const group = groups.find((g) => noteMatches(note, g.query))
    if (group) v.group = group.color
  }
}

/**
 * The graph around one page: breadth-first from the centre for `depth` steps along the
 * directions the settings follow. The search only limits which notes may be reached. Tag and
 * subject nodes reached on the way add their pages and notebooks one step further, so a page's
 * tags lead to the other pages that carry them whatever the depth.
 */
export function buildLocalGraph(notes: readonly GraphNote[], settings: GraphSettings, centreId: string): Graph {
  const full = buildGlobalGraph(notes, { ...settings, showOrphans: true, search: '' })
  const byId = new Map(full.vertices.map((v) => [v.id, v]))
  if (!byId.has(centreId)) return { vertices: [], edges: [] }
  const query = parseSearchQuery(settings.search)
  const searching = isSearching(query)
  const mayReach = (v: Vertex) => v.id === centreId || !v.note || !searching || noteMatches(v.note, query)

  const outgoing = new Map<string, string[]>()
  const incoming = new Map<string, string[]>()
  const push = (map: Map<string, string[]>, key: string, value: string) => {
    const list = map.get(key)
    if (list) list.push(value)
    else map.set(key, [value])
  }
  for (const e of full.edges) {
    push(outgoing, e.source, e.target)
    push(incoming, e.target, e.source)
  }

  const step = new Map<string, number>([[centreId, 0]])
  const reach = (id: string, at: number, next?: string[]) => {
    const v = byId.get(id)
    if (!v || step.has(id) || !mayReach(v)) return
    step.set(id, at)
    next?.push(id)
  }
  let frontier = [centreId]
  for (let d = 1; d <= Math.max(1, settings.depth); d++) {
    const next: string[] = []
    for (const id of frontier) {
      if (settings.outgoing) for (const w of outgoing.get(id) ?? []) reach(w, d, next)
      if (settings.incoming) for (const w of incoming.get(id) ?? []) reach(w, d, next)
    }
    frontier = next
  }
  for (const [id, at] of [...step]) {
    const kind = byId.get(id)?.kind
    if (kind !== 'tag' && kind !== 'subject') continue
    for (const w of [...(outgoing.get(id) ?? []), ...(incoming.get(id) ?? [])]) {
      const wk = byId.get(w)?.kind
      if (wk === 'page' || wk === 'notebook') reach(w, at + 1)
    }
  }

  const edges = full.edges.filter((e) => {
    const a = step.get(e.source)
    const b = step.get(e.target)
    return a !== undefined && b !== undefined && (a !== b || settings.neighborLinks)
  })
  return withDegrees(
    full.vertices.filter((v) => step.has(v.id)),
    edges,
  )
}

/** Two answers of "get_link_graph" that would draw the same graph. */
export function sameGraphNotes(a: readonly GraphNote[], b: readonly GraphNote[]): boolean {
  if (a.length !== b.length) return false
  const sameList = (x: readonly string[], y: readonly string[]) => x.length === y.length && x.every((v, i) => v === y[i])
  return a.every((n, i) => {
    const m = b[i]
    return (
      n.id === m.id &&
      n.title === m.title &&
      n.kind === m.kind &&
      n.folder === m.folder &&
      n.subject === m.subject &&
      n.updatedAt === m.updatedAt &&
      sameList(n.tags, m.tags) &&
      sameList(n.links, m.links) &&
      sameList(n.attachments, m.attachments)
    )
  })
}
