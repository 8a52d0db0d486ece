// The legend at the top left: the kinds of node present, in-page links and the groups.

import { useState } from 'react'
import type { Palette } from './palette'
import type { GraphGroup, GraphMode } from './settings'
import type { Graph, VertexKind } from './types'

const KIND_NAMES: [VertexKind, string][] = [
  ['page', 'Page'],
  ['notebook', 'Notebook'],
  ['tag', 'Tag'],
  ['subject', 'Subject'],
  ['attachment', 'Attachment'],
  ['missing', 'Missing page (broken link)'],
]

function Dot({ colour, hollow = false }: { colour: string; hollow?: boolean }) {
  return (
    <span
      className="inline-block h-2.5 w-2.5 shrink-0 rounded-full"
      style={hollow ? { border: `1.5px solid ${colour}` } : { backgroundColor: colour }}
      aria-hidden
    />
  )
}

export function GraphLegend({ graph, mode, groups, palette }: { graph: Graph; mode: GraphMode; groups: GraphGroup[]; palette: Palette }) {
  const [open, setOpen] = useState(true)
  const kinds = new Set(graph.vertices.map((v) => v.kind))
  const inPageLinks = graph.edges.some((e) => e.kind === 'link')
  const namedGroups = groups.filter((g) => g.query.trim())
  return (
    <div
      className="absolute top-3 left-3 z-10 max-w-60 rounded-lg border border-slate-200 bg-white/90 px-3 py-2 text-xs shadow-sm backdrop-blur dark:border-slate-700 dark:bg-slate-900/90"
      data-testid="graph-legend"
    >
      <button type="button" onClick={() => setOpen(!open)} aria-expanded={open} className="flex w-full items-center gap-1 font-semibold">
        <span className={`inline-block transition-transform ${open ? 'rotate-90' : ''}`} aria-hidden>
          ›
        </span>
        Legend
      </button>
      {open && (
        <ul className="mt-1.5 space-y-1">
          {mode === 'local' && (
            <li className="flex items-center gap-2">
              <Dot colour={palette.accent} />
              Current page
            </li>
          )}
          {KIND_NAMES.filter(([kind]) => kinds.has(kind)).map(([kind, name]) => (
            <li key={kind} className="flex items-center gap-2">
              <Dot colour={palette.kinds[kind]} hollow={kind === 'missing'} />
              {name}
            </li>
          ))}
          {inPageLinks && (
            <li className="flex items-center gap-2">
              <span className="inline-block w-2.5 shrink-0 border-t-2 border-dotted" style={{ borderColor: palette.link }} aria-hidden />
              In-page link
            </li>
          )}
          {namedGroups.map((g, i) => (
            <li key={i} className="flex items-center gap-2">
              <Dot colour={g.color} />
              <span className="truncate">Group: {g.query}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  )
}
