// The canvas of a graph, full-window or compact: owns a GraphEngine for its lifetime and
// passes it the graph, the settings and the theme's colours.

import { useEffect, useRef, useState, type MutableRefObject } from 'react'
import { GraphEngine } from './engine'
import { cachedPositions, storePositions } from './layout'
import type { GraphSettings } from './settings'
import type { Graph, Vertex } from './types'
import { usePalette } from './usePalette'

export interface GraphCanvasProps {
  graph: Graph
  settings: GraphSettings
  /** The page a local graph is drawn around. */
  centreId: string | null
  layoutKey: string
  /** False while the timeline plays: its partial layouts are neither cached nor written. */
  persist: boolean
  compact: boolean
  onNodeClick: (vertex: Vertex) => void
  engineRef?: MutableRefObject<GraphEngine | null>
  label: string
}

export function GraphCanvas({ graph, settings, centreId, layoutKey, persist, compact, onNodeClick, engineRef, label }: GraphCanvasProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null)
  const [engine, setEngine] = useState<GraphEngine | null>(null)
  const latest = useRef({ onNodeClick, persist, layoutKey })
  latest.current = { onNodeClick, persist, layoutKey }
  const palette = usePalette()

  useEffect(() => {
    const created = new GraphEngine(canvasRef.current!, {
      compact,
      onNodeClick: (v) => latest.current.onNodeClick(v),
      onRest: (positions) => {
        if (latest.current.persist) storePositions(latest.current.layoutKey, positions)
      },
    })
    setEngine(created)
    if (engineRef) engineRef.current = created
    return () => {
      // Closing keeps where the nodes were, as coming to rest does.
      if (latest.current.persist && created.sim.n > 0) storePositions(latest.current.layoutKey, created.positions())
      created.destroy()
      if (engineRef) engineRef.current = null
    }
  }, [compact, engineRef])

  useEffect(() => {
    engine?.setPalette(palette)
  }, [engine, palette])

  const { centerForce, repelForce, linkForce, linkDistance, showArrows, textFade, nodeSize, linkThickness } = settings
  useEffect(() => {
    engine?.setForces({ centerForce, repelForce, linkForce, linkDistance })
  }, [engine, centerForce, repelForce, linkForce, linkDistance])

  useEffect(() => {
    engine?.setDisplay({ showArrows, textFade, nodeSize, linkThickness })
  }, [engine, showArrows, textFade, nodeSize, linkThickness])

  useEffect(() => {
    engine?.setGraph(graph, centreId, cachedPositions(latest.current.layoutKey))
  }, [engine, graph, centreId])

  return (
    <div className="absolute inset-0 overflow-hidden">
      <canvas
        ref={canvasRef}
        tabIndex={0}
        role="img"
        aria-label={label}
        data-testid="graph-canvas"
        className="block cursor-grab touch-none outline-none focus-visible:ring-2 focus-visible:ring-accent-300 focus-visible:ring-inset"
      />
    </div>
  )
}
