// The full-window graph view: the global graph of all notes, or the local graph around one
// page, with its header, legend, settings sidebar and timeline.

import { useEffect, useMemo, useRef, useState } from 'react'
import { displayTitle } from '../shell/format'
import { hasCtrl, keyLabel } from '../shell/keys'
import { ModalFrame } from '../shell/Modal'
import { buildGlobalGraph, buildLocalGraph } from './build'
import type { GraphEngine } from './engine'
import { GraphCanvas } from './GraphCanvas'
import { GraphLegend } from './GraphLegend'
import { GraphSidebar } from './GraphSidebar'
import { GLOBAL_LAYOUT, forgetPositions, localLayoutKey, readGlobalLayout } from './layout'
import { restoredDefaults, shapeKey, type GraphMode } from './settings'
import { timelineGraph, timelineOrder } from './timeline'
import { TimelineBar } from './TimelineBar'
import { EMPTY_GRAPH, type GraphNote, type Vertex } from './types'
import { useGraphSettings } from './useGraphSettings'
import { useLinkGraph } from './useLinkGraph'
import { usePalette } from './usePalette'
import { useTimeline } from './useTimeline'

export interface GraphViewProps {
  mode: GraphMode
  /** The centre page of a local graph, and its title. */
  pageId?: string
  pageTitle?: string
  onClose: () => void
  /** A page or notebook clicked in the graph; the caller closes the graph and opens it. */
  onOpen: (note: GraphNote) => void
}

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`

/** Space plays the timeline unless the focus is in a control that takes the key itself. */
function takesSpace(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest('input, textarea, select, button, summary, [role="switch"], [contenteditable="true"]') !== null
}

export default function GraphView({ mode, pageId = '', pageTitle = '', onClose, onOpen }: GraphViewProps) {
  const [settings, update] = useGraphSettings(mode)
  const { notes, error } = useLinkGraph()
  const [layoutReady, setLayoutReady] = useState(mode === 'local')
  const [sidebarOpen, setSidebarOpen] = useState(true)
  const engineRef = useRef<GraphEngine | null>(null)
  const palette = usePalette()
  const layoutKey = mode === 'global' ? GLOBAL_LAYOUT : localLayoutKey(pageId)

  useEffect(() => {
    if (mode !== 'global') return
    let alive = true
    void readGlobalLayout().then(() => alive && setLayoutReady(true))
    return () => {
      alive = false
    }
  }, [mode])

  const shape = shapeKey(settings, mode)
  const graph = useMemo(
    () => (notes === null ? EMPTY_GRAPH : mode === 'global' ? buildGlobalGraph(notes, settings) : buildLocalGraph(notes, settings, pageId)),
    // Only the settings that change the graph's shape rebuild it.
    [notes, shape, mode, pageId],
  )
  const order = useMemo(() => timelineOrder(graph), [graph])
  const timeline = useTimeline(order.length)
  const shown = useMemo(() => (timeline.state ? timelineGraph(graph, order, timeline.shown) : graph), [graph, order, timeline.state, timeline.shown])

  const openVertex = (v: Vertex) => {
    if (v.note) onOpen(v.note)
    else if (mode === 'global' && v.kind === 'tag') update({ search: v.label })
    else if (mode === 'global' && v.kind === 'subject') update({ search: `$${v.label}` })
  }

  const rearrange = () => {
    forgetPositions(layoutKey)
    engineRef.current?.rearrange()
  }

  const onKey = (event: KeyboardEvent): boolean => {
    if (mode === 'global' && hasCtrl(event) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === 'g') {
      onClose()
      return true
    }
    if (event.key === ' ' && !hasCtrl(event) && !event.altKey && !takesSpace(event.target)) {
      timeline.toggle()
      return true
    }
    return false
  }

  const title = mode === 'global' ? 'Graph view' : `Graph — ${displayTitle(pageTitle)}`
  const backTip = mode === 'global' ? `Back (Esc or ${keyLabel('Ctrl+G')})` : 'Back (Esc)'
  const loading = notes === null || !layoutReady
  const emptyText = settings.search.trim() ? 'Nothing matches the search filter.' : 'No pages yet.'
  const headerButton = 'rounded-md border border-slate-300 px-2.5 py-1 text-sm hover:bg-slate-100 dark:border-slate-600 dark:hover:bg-slate-800'

  return (
    <ModalFrame
      fullWindow
      label={title}
      onCancel={onClose}
      onKey={onKey}
      testId="graph-view"
      className="flex h-full w-full flex-col bg-white text-slate-900 dark:bg-slate-950 dark:text-slate-100"
    >
      <header className="flex items-center gap-3 border-b border-slate-200 px-4 py-2 dark:border-slate-800">
        <button type="button" onClick={onClose} title={backTip} className={headerButton}>
          Back
        </button>
        <h1 className="truncate text-base font-semibold">{title}</h1>
        {!loading && !error && (
          <span className="text-xs whitespace-nowrap text-slate-500 dark:text-slate-400" data-testid="graph-counts">
            {plural(shown.vertices.length, 'node')} · {plural(shown.edges.length, 'link')}
          </span>
        )}
        <button
          type="button"
          onClick={() => setSidebarOpen(!sidebarOpen)}
          title={sidebarOpen ? 'Hide the settings sidebar' : 'Show the settings sidebar'}
          aria-label={sidebarOpen ? 'Hide the settings sidebar' : 'Show the settings sidebar'}
          aria-pressed={sidebarOpen}
          className={`ml-auto ${headerButton}`}
        >
          Settings
        </button>
      </header>
      <div className="flex min-h-0 flex-1">
        <div className="relative min-w-0 flex-1">
          {error ? (
            <p role="alert" className="m-6 rounded-md border border-red-200 bg-red-50 p-3 text-sm text-red-800 dark:border-red-900 dark:bg-red-950 dark:text-red-200">
              {error}
            </p>
          ) : loading ? (
            <p className="mt-24 text-center text-sm text-slate-500 dark:text-slate-400">Building the graph…</p>
          ) : (
            <>
              <GraphCanvas
                graph={shown}
                settings={settings}
                centreId={mode === 'local' ? pageId : null}
                layoutKey={layoutKey}
                persist={timeline.state === null}
                compact={false}
                onNodeClick={openVertex}
                engineRef={engineRef}
                label={title}
              />
              <GraphLegend graph={graph} mode={mode} groups={settings.groups} palette={palette} />
              {graph.vertices.length === 0 && (
                <p className="pointer-events-none absolute inset-x-0 top-1/3 text-center text-sm text-slate-500 dark:text-slate-400">{emptyText}</p>
              )}
              {timeline.state && (
                <TimelineBar state={timeline.state} shown={timeline.shown} order={order} onToggle={timeline.toggle} onStop={timeline.stop} />
              )}
              <p className="pointer-events-none absolute inset-x-0 bottom-3 text-center text-xs text-slate-400 dark:text-slate-500">
                Scroll to zoom · drag to pan · drag a node to move it · double-click empty space to fit
              </p>
            </>
          )}
        </div>
        {sidebarOpen && (
          <GraphSidebar
            mode={mode}
            settings={settings}
            onChange={update}
            timeline={timeline.state}
            onTimeline={timeline.toggle}
            onRearrange={rearrange}
            onRestoreDefaults={() => update(restoredDefaults(mode, settings))}
            onClose={() => setSidebarOpen(false)}
          />
        )}
      </div>
    </ModalFrame>
  )
}
