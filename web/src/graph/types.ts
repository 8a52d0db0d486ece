// The graph as it is drawn: vertices (pages, notebooks and the extra tag, subject, attachment
// and missing-page nodes) and the edges between them, built from the backend's graph notes.

import type { GraphNode } from '../shell/types'

/** One note of "get_link_graph": its links and attachments, beside the summary fields. */
export type GraphNote = GraphNode

export type VertexKind = 'page' | 'notebook' | 'tag' | 'subject' | 'attachment' | 'missing'

/** "link" is a link written in a page; the others come from the notes' fields. */
export type EdgeKind = 'link' | 'notebook' | 'tag' | 'subject' | 'attachment'

export interface Vertex {
  /** The note id; "tag:", "subject:", "att:" or "missing:" followed by the name for the others. */
  id: string
  label: string
  kind: VertexKind
  /** The note behind a page or notebook node; null for the others. */
  note: GraphNote | null
  degree: number
  /** The colour of the first group whose query matches the note. */
  group?: string
}

export interface Edge {
  source: string
  target: string
  kind: EdgeKind
}

export interface Graph {
  vertices: Vertex[]
  edges: Edge[]
}

export const EMPTY_GRAPH: Graph = { vertices: [], edges: [] }
