// The compact local graph of one page, as the editor's links sidebar shows it: the page, what
// it links to and what links to it, with a button that opens the same graph full-window.

import { useEffect, useMemo, useState } from 'react'
import { buildLocalGraph } from './build'
import { openGraphView, type CompactLocalGraphProps } from './entry'
import { GraphCanvas } from './GraphCanvas'
import { localLayoutKey } from './layout'
import { shapeKey } from './settings'
import { EMPTY_GRAPH } from './types'
import { useGraphSettings } from './useGraphSettings'
import { useLinkGraph } from './useLinkGraph'

const REFRESH_DELAY_MS = 1500

function ExpandIcon() {
  return (
    <svg viewBox="0 0 24 24" className="h-3.5 w-3.5" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round" aria-hidden>
      <path d="M15 3h6v6M9 21H3v-6M21 3l-7 7M3 21l7-7" />
    </svg>
  )
}

export default function LocalGraphPanel({ pageId, pageTitle, onOpen, refreshKey = 0, height = 220 }: CompactLocalGraphProps) {
  if (pageId === null) {
    return (
      <p className="px-1 py-3 text-xs text-slate-500 dark:text-slate-400" data-testid="local-graph">
        Save the page to see its graph.
      </p>
    )
  }
  // A fresh panel per page, so answers and positions of another page never mix in.
  return <SavedPageGraph key={pageId} pageId={pageId} pageTitle={pageTitle} onOpen={onOpen} refreshKey={refreshKey} height={height} />
}

function SavedPageGraph({ pageId, pageTitle, onOpen, refreshKey, height }: Required<Omit<CompactLocalGraphProps, 'pageId'>> & { pageId: string }) {
  const [settings, , reloadSettings] = useGraphSettings('local')
  const { notes, error } = useLinkGraph(refreshKey, REFRESH_DELAY_MS)
  const [expanded, setExpanded] = useState(false)
  const shape = shapeKey(settings, 'local')
  const graph = useMemo(
    () => (notes === null ? EMPTY_GRAPH : buildLocalGraph(notes, settings, pageId)),
    // Only the settings that change the graph's shape rebuild it.
    [notes, shape, pageId],
  )

  // The full-window view shares the layout key; the compact canvas comes back after it closes.
  useEffect(() => {
    if (!expanded) return
    openGraphView({
      mode: 'local',
      pageId,
      pageTitle,
      onOpen,
      onClose: () => {
        reloadSettings()
        setExpanded(false)
      },
    })
  }, [expanded, pageId, pageTitle, onOpen, reloadSettings])

  return (
    <div className="relative overflow-hidden rounded-lg border border-slate-200 bg-white/70 dark:border-slate-700 dark:bg-slate-950/50" style={{ height }} data-testid="local-graph">
      {error ? (
        <p role="alert" className="p-2 text-xs text-red-700 dark:text-red-300">
          {error}
        </p>
      ) : notes === null ? (
        <p className="p-2 text-xs text-slate-500 dark:text-slate-400">Building the graph…</p>
      ) : expanded ? null : (
        <GraphCanvas
          graph={graph}
          settings={settings}
          centreId={pageId}
          layoutKey={localLayoutKey(pageId)}
          persist
          compact
          onNodeClick={(v) => v.note && v.note.id !== pageId && onOpen(v.note)}
          label="Local graph of this page"
        />
      )}
      <button
        type="button"
        onClick={() => setExpanded(true)}
        title="Open the graph full-window (with its settings)"
        aria-label="Open the graph full-window (with its settings)"
        className="absolute top-1.5 right-1.5 z-10 rounded-md border border-slate-200 bg-white/90 p-1 text-slate-600 hover:bg-slate-100 dark:border-slate-700 dark:bg-slate-900/90 dark:text-slate-300 dark:hover:bg-slate-800"
      >
        <ExpandIcon />
      </button>
    </div>
  )
}
