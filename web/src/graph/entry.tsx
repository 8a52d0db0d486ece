// The ways into the graph from the other screens, light enough for the start bundle: the
// full-window view opens through openGraphView() (shown by the one GraphHost the shell mounts),
// and CompactLocalGraph is the small local graph a sidebar can embed. Both load the graph's
// code the first time they are used.

import { Suspense, lazy, useEffect, useRef, useState } from 'react'
import type { GraphNode } from '../shell/types'

export interface GraphViewRequest {
  mode: 'global' | 'local'
  /** The centre page of a local graph and its title. */
  pageId?: string
  pageTitle?: string
  /** A page or notebook clicked in the graph: the graph closes first, then this runs. */
  onOpen: (note: GraphNode) => void
  /** Runs whenever the view closes, by Back, Escape or opening a node. */
  onClose?: () => void
}

type Show = (request: GraphViewRequest) => void
let show: Show | null = null

/** Opens the full-window graph view (replacing one already open). */
export function openGraphView(request: GraphViewRequest): void {
  show?.(request)
}

const GraphView = lazy(() => import('./GraphView'))

function GraphLoading() {
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-white text-sm text-slate-500 dark:bg-slate-950 dark:text-slate-400">
      Building the graph…
    </div>
  )
}

/** Shows the graph view when a screen asks for it. Mounted once by the shell. */
export function GraphHost() {
  const [request, setRequest] = useState<GraphViewRequest | null>(null)
  const current = useRef<GraphViewRequest | null>(null)
  const [serial, setSerial] = useState(0)

  useEffect(() => {
    const host: Show = (next) => {
      current.current?.onClose?.()
      current.current = next
      setRequest(next)
      setSerial((n) => n + 1)
    }
    show = host
    return () => {
      if (show === host) show = null
    }
  }, [])

  if (!request) return null
  const close = () => {
    if (current.current !== request) return
    current.current = null
    setRequest(null)
    request.onClose?.()
  }
  return (
    <Suspense fallback={<GraphLoading />}>
      <GraphView
        key={serial}
        mode={request.mode}
        pageId={request.pageId}
        pageTitle={request.pageTitle}
        onClose={close}
        onOpen={(note) => {
          close()
          request.onOpen(note)
        }}
      />
    </Suspense>
  )
}

export interface CompactLocalGraphProps {
  /** The open page; null for a page not saved yet ("Save the page to see its graph."). */
  pageId: string | null
  /** Its title, for the heading of the full-window view. */
  pageTitle: string
  /** A page or notebook clicked in the graph (the page itself excepted). */
  onOpen: (note: GraphNode) => void
  /** Changes after each save, rename or delete; the graph is read again 1.5 s later. */
  refreshKey?: number
  /** Height in CSS pixels; the width follows the container. 220 when left out. */
  height?: number
}

const LocalGraphPanel = lazy(() => import('./LocalGraphPanel'))

/** The small local graph of a page, with a button that opens it full-window. */
export function CompactLocalGraph(props: CompactLocalGraphProps) {
  return (
    <Suspense fallback={<div style={{ height: props.pageId === null ? undefined : (props.height ?? 220) }} data-testid="local-graph-loading" />}>
      <LocalGraphPanel {...props} />
    </Suspense>
  )
}

/** Three linked dots: the graph buttons of the home screen and the editor. */
export function GraphIcon({ className = 'h-4 w-4' }: { className?: string }) {
  return (
    <svg viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={1.8} strokeLinecap="round" className={className} aria-hidden>
      <circle cx="6" cy="7" r="2.5" />
      <circle cx="18" cy="6" r="2.5" />
      <circle cx="12" cy="18" r="2.5" />
      <path d="M8.4 7.6 15.5 6.4M7.2 9.2l3.6 6.6M16.9 8.3l-3.7 7.4" />
    </svg>
  )
}
