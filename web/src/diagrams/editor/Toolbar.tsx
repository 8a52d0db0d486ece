// The full-screen editor's toolbar.

import type { ReactNode } from 'react'
import { keyLabel } from '../../shell/keys'
import type { Diagram, DiagramConnector, Route } from '../model'
import { MarkerPicture } from './MarkerPicture'
import { icons } from './icons'
import type { EditorCommands } from './useEditorCommands'
import type { DiagramDoc } from './useDiagramDoc'

export type ToolbarMenu = 'start' | 'end' | 'pair' | 'arrange' | 'templates' | 'export'

const button =
  'inline-flex h-8 min-w-8 items-center justify-center gap-1.5 rounded-md px-2 text-sm text-slate-700 hover:bg-slate-100 disabled:opacity-40 disabled:hover:bg-transparent dark:text-slate-200 dark:hover:bg-slate-800'
const pressed = 'bg-accent-50 text-accent-700 dark:bg-accent-500/20 dark:text-accent-300'

function ToolButton({ title, onClick, disabled, active, children, testId }: { title: string; onClick: (el: HTMLElement) => void; disabled?: boolean; active?: boolean; children: ReactNode; testId?: string }) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      aria-pressed={active}
      disabled={disabled}
      data-testid={testId}
      onClick={(event) => onClick(event.currentTarget)}
      className={`${button} ${active ? pressed : ''}`}
    >
      {children}
    </button>
  )
}

function Divider() {
  return <span className="mx-1 h-5 w-px bg-slate-200 dark:bg-slate-700" />
}

/** The name of a connector end: the first line of its shape's text, or "Shape". */
export function endName(diagram: Diagram, edge: DiagramConnector, end: 'start' | 'end'): string {
  const shape = diagram.nodes.find((s) => s.id === (end === 'start' ? edge.from : edge.to))
  return shape?.text.split('\n')[0].trim() || 'Shape'
}

export interface ToolbarProps {
  doc: DiagramDoc
  commands: EditorCommands
  zoom: number
  panTool: boolean
  setPanTool: (on: boolean) => void
  route: Route
  setRoute: (route: Route) => void
  openMenu: (menu: ToolbarMenu, anchor: HTMLElement) => void
  paletteShown: boolean
  togglePalette: () => void
  panelShown: boolean
  togglePanel: () => void
  onClose: () => void
}

const ROUTE_ICONS: Record<Route, ReactNode> = { straight: icons.straight, elbow: icons.elbow, curved: icons.curved }

export function Toolbar(props: ToolbarProps) {
  const { doc, commands, zoom } = props
  const { diagram, selection } = doc.state
  // The cardinality controls are for connectors selected on their own.
  const edge = selection.shapes.length === 0 ? diagram.edges.find((e) => e.id === selection.edges[0]) : undefined
  const shapeCount = selection.shapes.length >= 2 ? selection.shapes.length : diagram.nodes.length
  return (
    <div className="dg-toolbar flex h-12 shrink-0 items-center gap-0.5 overflow-x-auto border-b border-slate-200 bg-white px-2 dark:border-slate-700 dark:bg-slate-900" data-testid="diagram-toolbar">
      <ToolButton title="Back to the page (Esc)" onClick={props.onClose} testId="diagram-back">
        {icons.back}
        <span className="text-sm font-medium">Done</span>
      </ToolButton>
      <Divider />
      <ToolButton title={`Undo (${keyLabel('Ctrl+Z')})`} onClick={commands.undo} disabled={!doc.canUndo}>
        {icons.undo}
      </ToolButton>
      <ToolButton title={`Redo (${keyLabel('Ctrl+Y')})`} onClick={commands.redo} disabled={!doc.canRedo}>
        {icons.redo}
      </ToolButton>
      <Divider />
      {(['straight', 'elbow', 'curved'] as const).map((route) => (
        <ToolButton key={route} title={`New connectors: ${route}`} active={props.route === route} onClick={() => props.setRoute(route)}>
          {ROUTE_ICONS[route]}
        </ToolButton>
      ))}
      <Divider />
      <ToolButton title="Select (V)" active={!props.panTool} onClick={() => props.setPanTool(false)}>
        {icons.pointer}
      </ToolButton>
      <ToolButton title="Pan (or hold Space / middle-drag)" active={props.panTool} onClick={() => props.setPanTool(true)}>
        {icons.hand}
      </ToolButton>
      <Divider />
      <ToolButton title={`Zoom out (${keyLabel('Ctrl+-')})`} onClick={commands.zoomOut}>
        {icons.minus}
      </ToolButton>
      <ToolButton title="Reset to 100%" onClick={commands.resetZoom} testId="diagram-zoom">
        <span className="w-11 text-center text-xs tabular-nums">{Math.round(zoom * 100)}%</span>
      </ToolButton>
      <ToolButton title={`Zoom in (${keyLabel('Ctrl+=')})`} onClick={commands.zoomIn}>
        {icons.plus}
      </ToolButton>
      <ToolButton title={`Fit diagram (${keyLabel('Ctrl+0')})`} onClick={commands.fit}>
        {icons.fit}
      </ToolButton>
      {edge && (
        <>
          <Divider />
          <span className="px-1 text-xs font-medium text-slate-500 dark:text-slate-400">Cardinality</span>
          {(['start', 'end'] as const).map((end) => {
            const name = endName(diagram, edge, end)
            return (
              <ToolButton key={end} title={`Cardinality at the ${name} end`} onClick={(el) => props.openMenu(end, el)} testId={`cardinality-${end}`}>
                <span className="max-w-24 truncate text-xs">{name}</span>
                <MarkerPicture marker={edge[end]} text={end === 'start' ? edge.startText : edge.endText} />
              </ToolButton>
            )
          })}
          <ToolButton title="Swap the notation of the two ends" disabled={selection.edges.length !== 1 || selection.shapes.length > 0} onClick={commands.swapEnds}>
            {icons.swap}
          </ToolButton>
          <ToolButton title="Set both ends at once (1:1, 1:N, M:N…)" onClick={(el) => props.openMenu('pair', el)}>
            <span className="text-xs">1:N</span>
          </ToolButton>
        </>
      )}
      <span className="flex-1" />
      <ToolButton title="Auto-arrange shapes" disabled={shapeCount < 2} onClick={(el) => props.openMenu('arrange', el)}>
        {icons.arrange}
      </ToolButton>
      <ToolButton title="Insert a template" onClick={(el) => props.openMenu('templates', el)} testId="diagram-templates">
        {icons.template}
      </ToolButton>
      <ToolButton title="Export as image" onClick={(el) => props.openMenu('export', el)} testId="diagram-export">
        {icons.image}
      </ToolButton>
      <Divider />
      <ToolButton title={props.paletteShown ? 'Hide shapes' : 'Show shapes'} active={props.paletteShown} onClick={props.togglePalette}>
        {icons.palette}
      </ToolButton>
      <ToolButton title={props.panelShown ? 'Hide panel' : 'Show panel'} active={props.panelShown} onClick={props.togglePanel}>
        {icons.panel}
      </ToolButton>
      <ToolButton title="Delete the whole diagram" onClick={() => void commands.deleteDiagram()}>
        <span className="text-red-600 dark:text-red-400">{icons.trash}</span>
      </ToolButton>
    </div>
  )
}
