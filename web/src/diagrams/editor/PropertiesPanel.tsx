// The properties panel: its sections follow the selection — the canvas and tips with nothing
// selected, line, ends and label for connectors, and shape, style, text, fields and arrange
// for shapes.

import type { ReactNode } from 'react'
import { COLORS, COLOR_LABELS, MARKERS, MARKER_LABELS, SHAPE_KINDS, SHAPE_KIND_LIST, type Marker } from '../catalogue'
import { updateEdges, updateShapes, updateStyle } from '../edit'
import { connectorDash, endText, shapeHeight, type Dash, type Diagram, type DiagramField, type DiagramShape, type Route } from '../model'
import { ColorPicker } from './ColorPicker'
import type { EditorCommands } from './useEditorCommands'
import type { DiagramDoc } from './useDiagramDoc'

export const TIPS = [
  'Drag shapes from the left, or double-click the canvas.',
  'Hover a shape: drag a port (×) to connect, click a blue arrow to add a connected copy.',
  'Drag on empty canvas to select shapes and connectors; Shift+click adds.',
  'Type on a selected shape to replace its text; Enter edits.',
]

const THEME_DOTS: Record<string, string> = {
  default: 'rgb(var(--accent-500))',
  blue: '#2563eb',
  green: '#16a34a',
  amber: '#d97706',
  rose: '#e11d48',
  violet: '#7c3aed',
  slate: '#64748b',
}

const input =
  'w-full min-w-0 rounded-md border border-slate-200 bg-white px-2 py-1 text-xs outline-none focus:border-accent-500 dark:border-slate-600 dark:bg-slate-800'
const keySelect =
  'w-14 flex-none rounded-md border border-slate-200 bg-white px-1 py-1 text-xs outline-none focus:border-accent-500 dark:border-slate-600 dark:bg-slate-800'
const smallButton =
  'rounded-md border border-slate-200 bg-white px-2 py-1 text-xs hover:bg-slate-100 disabled:opacity-40 dark:border-slate-600 dark:bg-slate-800 dark:hover:bg-slate-700'

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="border-b border-slate-200 px-3 py-3 dark:border-slate-700" aria-label={title}>
      <h3 className="mb-2 text-[11px] font-semibold tracking-wide text-slate-500 uppercase dark:text-slate-400">{title}</h3>
      <div className="space-y-2">{children}</div>
    </section>
  )
}

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="flex items-center gap-2 text-xs">
      <span className="w-20 shrink-0 text-slate-600 dark:text-slate-300">{label}</span>
      <span className="min-w-0 flex-1">{children}</span>
    </label>
  )
}

function NumberInput({ value, min, max, step = 1, onChange, label }: { value: number; min: number; max: number; step?: number; onChange: (v: number) => void; label: string }) {
  return (
    <input
      type="number"
      aria-label={label}
      className={input}
      value={Math.round(value * 100) / 100}
      min={min}
      max={max}
      step={step}
      onChange={(event) => {
        const v = Number(event.target.value)
        if (event.target.value !== '' && Number.isFinite(v)) onChange(Math.min(max, Math.max(min, v)))
      }}
    />
  )
}

function DashSelect({ label, value, onChange }: { label: string; value: Dash; onChange: (dash: Dash) => void }) {
  return (
    <select aria-label={label} className={input} value={value} onChange={(event) => onChange(event.target.value as Dash)}>
      <option value="solid">Solid</option>
      <option value="dashed">Dashed</option>
      <option value="dotted">Dotted</option>
    </select>
  )
}

function Toggle({ on, label, children, onClick }: { on: boolean; label: string; children: ReactNode; onClick: () => void }) {
  return (
    <button type="button" aria-label={label} title={label} aria-pressed={on} onClick={onClick} className={`${smallButton} min-w-8 ${on ? 'border-accent-500 bg-accent-50 text-accent-700 dark:bg-accent-500/20 dark:text-accent-300' : ''}`}>
      {children}
    </button>
  )
}

export function PropertiesPanel({ doc, commands, onHide }: { doc: DiagramDoc; commands: EditorCommands; onHide: () => void }) {
  const { diagram, selection } = doc.state
  const shapes = diagram.nodes.filter((s) => selection.shapes.includes(s.id))
  const edges = diagram.edges.filter((e) => selection.edges.includes(e.id))
  return (
    <aside className="dg-panel flex w-64 shrink-0 flex-col border-l border-slate-200 bg-slate-50 dark:border-slate-700 dark:bg-slate-900" data-testid="diagram-panel">
      <div className="flex items-center justify-between border-b border-slate-200 px-3 py-2 dark:border-slate-700">
        <span className="text-sm font-semibold">{shapes.length ? (shapes.length === 1 ? 'Shape' : `${shapes.length} shapes`) : edges.length ? (edges.length === 1 ? 'Connector' : `${edges.length} connectors`) : 'Diagram'}</span>
        <button type="button" className="rounded px-1.5 py-0.5 text-xs text-slate-500 hover:bg-slate-200 dark:hover:bg-slate-700" onClick={onHide}>
          Hide panel
        </button>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto">
        {shapes.length > 0 ? (
          <ShapeSections doc={doc} shapes={shapes} commands={commands} />
        ) : edges.length > 0 ? (
          <ConnectorSections doc={doc} ids={edges.map((e) => e.id)} edge={edges[0]} commands={commands} single={edges.length === 1} />
        ) : (
          <>
            <Section title="Canvas">
              <label className="flex items-center gap-2 text-xs">
                <input type="checkbox" checked={diagram.grid} onChange={(event) => doc.apply((d) => ({ ...d, grid: event.target.checked }))} />
                Snap to the grid
              </label>
            </Section>
            <Section title="Tips">
              <ul className="list-disc space-y-1.5 pl-4 text-xs text-slate-600 dark:text-slate-300">
                {TIPS.map((tip) => (
                  <li key={tip}>{tip}</li>
                ))}
              </ul>
            </Section>
          </>
        )}
      </div>
    </aside>
  )
}

function ConnectorSections({ doc, ids, edge, commands, single }: { doc: DiagramDoc; ids: string[]; edge: Diagram['edges'][number]; commands: EditorCommands; single: boolean }) {
  const set = (patch: Parameters<typeof updateEdges>[2], kind?: string) => doc.apply((d) => updateEdges(d, ids, patch), { kind })
  const markerSelect = (end: 'start' | 'end') => (
    <select aria-label={end === 'start' ? 'Start marker' : 'End marker'} className={input} value={edge[end]} onChange={(event) => set({ [end]: event.target.value as Marker })}>
      {MARKERS.map((m) => (
        <option key={m} value={m}>
          {MARKER_LABELS[m]}
        </option>
      ))}
    </select>
  )
  return (
    <>
      <Section title="Line">
        <Row label="Colour">
          <ColorPicker label="Line colour" value={edge.stroke} choices={[{ label: 'Theme default', value: undefined }]} onChange={(stroke) => set({ stroke })} />
        </Row>
        <Row label="Width">
          <NumberInput label="Width" value={edge.strokeWidth ?? 1.5} min={0.5} max={12} step={0.5} onChange={(strokeWidth) => set({ strokeWidth }, 'prop:edgeWidth')} />
        </Row>
        <Row label="Pattern">
          <DashSelect label="Pattern" value={connectorDash(edge)} onChange={(dash) => set({ dash, dashed: dash === 'dashed' })} />
        </Row>
        <Row label="Route">
          <select aria-label="Route" className={input} value={edge.route} onChange={(event) => set({ route: event.target.value as Route, bend: undefined })}>
            <option value="straight">Straight</option>
            <option value="elbow">Elbow</option>
            <option value="curved">Curved</option>
          </select>
        </Row>
      </Section>
      <Section title="Ends">
        <Row label="Start">{markerSelect('start')}</Row>
        <input aria-label="Start text" className={input} placeholder="Start text (1, N, 0..*)" maxLength={12} value={edge.startText ?? ''} onChange={(event) => set({ startText: endText(event.target.value) || undefined }, 'prop:startText')} />
        <Row label="End">{markerSelect('end')}</Row>
        <input aria-label="End text" className={input} placeholder="End text (1, N, 0..*)" maxLength={12} value={edge.endText ?? ''} onChange={(event) => set({ endText: endText(event.target.value) || undefined }, 'prop:endText')} />
        <div className="flex flex-wrap gap-1">
          <button type="button" className={smallButton} onClick={commands.reverse}>
            Reverse direction
          </button>
          <button type="button" className={smallButton} disabled={!single} onClick={commands.swapEnds}>
            Swap ends
          </button>
        </div>
      </Section>
      <Section title="Label">
        <input aria-label="Label" className={input} placeholder="Text on the line" value={edge.label} onChange={(event) => set({ label: event.target.value }, 'prop:label')} />
      </Section>
    </>
  )
}

function ShapeSections({ doc, shapes, commands }: { doc: DiagramDoc; shapes: DiagramShape[]; commands: EditorCommands }) {
  const ids = shapes.map((s) => s.id)
  const first = shapes[0]
  const style = first.style ?? {}
  const single = shapes.length === 1 ? first : null
  const setShape = (patch: Partial<DiagramShape>, kind?: string) => doc.apply((d) => updateShapes(d, ids, patch), { kind })
  const setStyle = (patch: Parameters<typeof updateStyle>[2], kind?: string) => doc.apply((d) => updateStyle(d, ids, patch), { kind })
  const locked = shapes.every((s) => s.locked)
  const grouped = shapes.some((s) => s.group)
  return (
    <>
      <Section title="Shape">
        <Row label="Kind">
          <select aria-label="Turn the selected shapes into another shape" title="Turn the selected shapes into another shape" className={input} value={shapes.every((s) => s.kind === first.kind) ? first.kind : ''} onChange={(event) => commands.turnInto(event.target.value as DiagramShape['kind'])}>
            {!shapes.every((s) => s.kind === first.kind) && <option value="">Mixed</option>}
            {SHAPE_KIND_LIST.map((kind) => (
              <option key={kind} value={kind}>
                {SHAPE_KINDS[kind].label}
              </option>
            ))}
          </select>
        </Row>
        {single && (
          <Row label="Size">
            <span className="flex items-center gap-1">
              <NumberInput label="Width" value={single.w} min={10} max={4000} onChange={(w) => setShape({ w }, 'prop:w')} />
              <span className="text-slate-400">×</span>
              {single.kind === 'entity' ? (
                <span className="w-full px-2 text-slate-500">{shapeHeight(single)}</span>
              ) : (
                <NumberInput label="Height" value={shapeHeight(single)} min={10} max={4000} onChange={(h) => setShape({ h }, 'prop:h')} />
              )}
            </span>
          </Row>
        )}
      </Section>
      <Section title="Style">
        <div className="flex flex-wrap gap-1.5" role="group" aria-label="Theme">
          {COLORS.map((color) => (
            <button
              key={color}
              type="button"
              title={COLOR_LABELS[color]}
              aria-label={COLOR_LABELS[color]}
              aria-pressed={first.color === color && !style.fill && !style.stroke}
              onClick={() => doc.apply((d) => updateStyle(updateShapes(d, ids, { color }), ids, { fill: undefined, stroke: undefined, textColor: undefined }))}
              className={`h-6 w-6 rounded-full border-2 ${first.color === color && !style.fill ? 'border-slate-800 dark:border-white' : 'border-transparent'}`}
              style={{ background: `var(--dg-fill-${color})`, boxShadow: `inset 0 0 0 2px ${THEME_DOTS[color]}` }}
            />
          ))}
        </div>
        <Row label="Fill">
          <ColorPicker label="Fill" value={style.fill} choices={[{ label: 'Theme default', value: undefined }, { label: 'No fill', value: 'transparent' }]} onChange={(fill) => setStyle({ fill })} />
        </Row>
        <Row label="Line">
          <ColorPicker label="Line colour" value={style.stroke} choices={[{ label: 'Theme default', value: undefined }, { label: 'None', value: 'transparent' }]} onChange={(stroke) => setStyle({ stroke })} />
        </Row>
        <Row label="Line width">
          <NumberInput label="Line width" value={style.strokeWidth ?? 1.5} min={0} max={12} step={0.5} onChange={(strokeWidth) => setStyle({ strokeWidth }, 'prop:strokeWidth')} />
        </Row>
        <Row label="Line pattern">
          <DashSelect label="Line pattern" value={style.dash ?? 'solid'} onChange={(dash) => setStyle({ dash: dash === 'solid' ? undefined : dash })} />
        </Row>
        <Row label="Opacity">
          <input type="range" aria-label="Opacity" min={0.1} max={1} step={0.05} value={style.opacity ?? 1} onChange={(event) => setStyle({ opacity: Number(event.target.value) === 1 ? undefined : Number(event.target.value) }, 'prop:opacity')} className="w-full accent-[rgb(var(--accent-500))]" />
        </Row>
        <label className="flex items-center gap-2 text-xs">
          <input type="checkbox" checked={!!style.shadow} onChange={(event) => setStyle({ shadow: event.target.checked || undefined })} />
          Shadow
        </label>
      </Section>
      <Section title="Text">
        <Row label="Size">
          <NumberInput label="Size" value={style.fontSize ?? 13} min={6} max={72} onChange={(fontSize) => setStyle({ fontSize: fontSize === 13 ? undefined : fontSize }, 'prop:fontSize')} />
        </Row>
        <div className="flex flex-wrap gap-1">
          <Toggle label="Bold" on={!!style.bold} onClick={() => setStyle({ bold: style.bold ? undefined : true })}>
            <b>B</b>
          </Toggle>
          <Toggle label="Italic" on={!!style.italic} onClick={() => setStyle({ italic: style.italic ? undefined : true })}>
            <i>I</i>
          </Toggle>
          <Toggle label="Underline" on={!!style.underline} onClick={() => setStyle({ underline: style.underline ? undefined : true })}>
            <u>U</u>
          </Toggle>
          <span className="w-2" />
          {(['left', 'center', 'right'] as const).map((align) => (
            <Toggle key={align} label={`Align ${align}`} on={(style.align ?? (first.kind === 'text' ? 'left' : 'center')) === align} onClick={() => setStyle({ align })}>
              {align === 'left' ? '⇤' : align === 'center' ? '↔' : '⇥'}
            </Toggle>
          ))}
        </div>
        <div className="flex gap-1">
          {(['top', 'middle', 'bottom'] as const).map((valign) => (
            <Toggle key={valign} label={`Text at the ${valign}`} on={(style.valign ?? 'middle') === valign} onClick={() => setStyle({ valign: valign === 'middle' ? undefined : valign })}>
              {valign === 'top' ? '⤒' : valign === 'middle' ? '↕' : '⤓'}
            </Toggle>
          ))}
        </div>
        <Row label="Colour">
          <ColorPicker label="Text colour" value={style.textColor} choices={[{ label: 'Auto', value: undefined }]} onChange={(textColor) => setStyle({ textColor })} />
        </Row>
      </Section>
      {single?.kind === 'entity' && <FieldsSection doc={doc} shape={single} />}
      <Section title="Arrange">
        <div className="flex flex-wrap gap-1">
          <button type="button" className={smallButton} onClick={commands.toFront}>
            Bring to front
          </button>
          <button type="button" className={smallButton} onClick={commands.toBack}>
            Send to back
          </button>
          <button type="button" className={smallButton} title="Rotate 90° left" onClick={() => commands.rotate(-90)}>
            ⟲ 90°
          </button>
          <button type="button" className={smallButton} title="Rotate 90° right" onClick={() => commands.rotate(90)}>
            ⟳ 90°
          </button>
        </div>
        {single && (
          <Row label="Rotation">
            <NumberInput label="Rotation" value={single.rot ?? 0} min={0} max={359.9} step={1} onChange={(rot) => doc.apply((d) => updateShapes(d, ids, { rot: rot || undefined }), { kind: 'prop:rot' })} />
          </Row>
        )}
        {shapes.length >= 2 && (
          <div className="grid grid-cols-3 gap-1" role="group" aria-label="Align">
            {(
              [
                ['left', 'Align left'],
                ['center', 'Align centres'],
                ['right', 'Align right'],
                ['top', 'Align top'],
                ['middle', 'Align middles'],
                ['bottom', 'Align bottom'],
              ] as const
            ).map(([how, label]) => (
              <button key={how} type="button" className={smallButton} title={label} onClick={() => commands.align(how)}>
                {label.replace('Align ', '')}
              </button>
            ))}
          </div>
        )}
        {shapes.length >= 3 && (
          <div className="flex gap-1">
            <button type="button" className={smallButton} onClick={() => commands.distribute('x')}>
              Distribute horizontally
            </button>
            <button type="button" className={smallButton} onClick={() => commands.distribute('y')}>
              Distribute vertically
            </button>
          </div>
        )}
        <div className="flex flex-wrap gap-1">
          <button type="button" className={smallButton} disabled={shapes.length < 2} onClick={commands.group}>
            Group
          </button>
          <button type="button" className={smallButton} disabled={!grouped} onClick={commands.ungroup}>
            Ungroup
          </button>
          <button type="button" className={smallButton} title="Lock in place — can't be moved, resized or deleted" onClick={commands.toggleLock}>
            {locked ? 'Unlock' : 'Lock'}
          </button>
          <button type="button" className={smallButton} onClick={commands.copyStyle}>
            Copy style
          </button>
          <button type="button" className={smallButton} onClick={commands.pasteStyle}>
            Paste style
          </button>
        </div>
      </Section>
    </>
  )
}

function FieldsSection({ doc, shape }: { doc: DiagramDoc; shape: DiagramShape }) {
  const fields = shape.fields ?? []
  const setFields = (next: DiagramField[], kind?: string) => doc.apply((d) => updateShapes(d, [shape.id], { fields: next }), { kind })
  const change = (i: number, patch: Partial<DiagramField>, kind?: string) => setFields(fields.map((f, j) => (j === i ? { ...f, ...patch } : f)), kind)
  return (
    <Section title="Fields">
      {fields.map((field, i) => (
        <div key={i} className="flex items-center gap-1" data-testid="entity-field">
          <select aria-label="Key" className={keySelect} value={field.key} onChange={(event) => change(i, { key: event.target.value as DiagramField['key'] })}>
            <option value="">—</option>
            <option value="PK">PK</option>
            <option value="FK">FK</option>
          </select>
          <input aria-label="Field name" className={input} placeholder="name" value={field.name} onChange={(event) => change(i, { name: event.target.value }, `field:${i}:name`)} />
          <input aria-label="Field type" className={input} placeholder="type" value={field.type} onChange={(event) => change(i, { type: event.target.value }, `field:${i}:type`)} />
          <button type="button" title="Remove field" aria-label="Remove field" className="rounded px-1 text-slate-400 hover:text-red-600" onClick={() => setFields(fields.filter((_, j) => j !== i))}>
            ✕
          </button>
        </div>
      ))}
      <button type="button" className={smallButton} onClick={() => setFields([...fields, { key: '', name: `field${fields.length + 1}`, type: 'text' }])}>
        Add field
      </button>
    </Section>
  )
}
