// The chart block in the page: in an editable page a bar above the chart picks its kind, names
// it, opens its data editor or takes its data from a table; in preview the title shows above.

import type { NodeViewProps } from '@tiptap/react'
import { useEffect, useState, type KeyboardEvent } from 'react'
import { CHART_KINDS, type ChartData, type ChartKind } from '../body/chart-data'
import { docTables } from '../sheets/tableDoc'
import { ChartSvg } from './ChartSvg'
import ChartDataEditor from './ChartDataEditor'
import { chartDataOfTable } from './chartSync'
import { CHART_NAMES } from './geometry'
import TablePicker from './TablePicker'
import './charts.css'

/** Whether the page can be edited now; preview toggles it without redrawing node views. */
function useEditable(dom: HTMLElement): boolean {
  const [editable, setEditable] = useState(() => dom.isContentEditable)
  useEffect(() => {
    const observer = new MutationObserver(() => setEditable(dom.getAttribute('contenteditable') === 'true'))
    observer.observe(dom, { attributes: true, attributeFilter: ['contenteditable'] })
    setEditable(dom.getAttribute('contenteditable') === 'true')
    return () => observer.disconnect()
  }, [dom])
  return editable
}

const barButton =
  'rounded-md px-2 py-1 text-xs font-medium text-slate-700 hover:bg-slate-100 dark:text-slate-200 dark:hover:bg-slate-700'

export default function ChartBlock({ node, editor, getPos, selected }: NodeViewProps) {
  const { kind, title, source, data } = node.attrs as { kind: ChartKind; title: string; source: number | null; data: ChartData }
  const editable = useEditable(editor.view.dom)
  const [dialog, setDialog] = useState<'data' | 'table' | null>(null)

  const update = (attrs: Record<string, unknown>) => {
    const pos = getPos()
    if (typeof pos !== 'number') return
    let tr = editor.state.tr
    for (const [name, value] of Object.entries(attrs)) tr = tr.setNodeAttribute(pos, name, value)
    editor.view.dispatch(tr)
  }

  const leaveField = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== 'Escape') return
    event.preventDefault()
    event.stopPropagation()
    event.currentTarget.blur()
    editor.commands.focus()
  }

  const pick = (index: number) => {
    setDialog(null)
    const table = docTables(editor.state.doc)[index]
    if (table) update({ source: index, data: chartDataOfTable(table.node) })
  }

  const name = title || CHART_NAMES[kind]
  return (
    <div className={`chart-node my-3 rounded-lg border border-slate-200 bg-white p-3 dark:border-slate-700 dark:bg-slate-900 ${selected ? 'chart-selected' : ''}`} data-testid="chart" data-kind={kind} contentEditable={false}>
      {editable ? (
        <div className="chart-bar no-print mb-2 flex flex-wrap items-center gap-1.5" data-testid="chart-bar">
          <select
            value={kind}
            title="Chart type"
            aria-label="Chart type"
            onChange={(event) => update({ kind: event.target.value })}
            onKeyDown={leaveField}
            className="rounded-md border border-slate-200 bg-white px-1.5 py-1 text-xs dark:border-slate-600 dark:bg-slate-800"
          >
            {CHART_KINDS.map((k) => (
              <option key={k} value={k}>
                {CHART_NAMES[k]}
              </option>
            ))}
          </select>
          <input
            value={title}
            placeholder="Chart title…"
            aria-label="Chart title"
            onChange={(event) => update({ title: event.target.value })}
            onKeyDown={leaveField}
            className="min-w-0 flex-1 rounded-md border border-slate-200 bg-white px-2 py-1 text-sm dark:border-slate-600 dark:bg-slate-800"
          />
          <button type="button" className={barButton} title={source !== null ? 'Editing the data here unlinks the chart from its table' : undefined} onClick={() => setDialog('data')}>
            Edit data
          </button>
          <button type="button" className={barButton} title="Choose a table on this page to take the chart data from" onClick={() => setDialog('table')}>
            From table…
          </button>
          {source !== null && (
            <span className="inline-flex items-center rounded-md bg-accent-50 text-xs text-accent-700 dark:bg-slate-800 dark:text-accent-300" data-testid="chart-linked">
              <span className="py-1 pl-2" title="This chart follows the table — edit the table and the chart updates">
                Linked to table {source + 1}
              </span>
              <button type="button" className="px-1.5 py-1 hover:text-red-600" title="Unlink — keep the current data but stop following the table" aria-label="Unlink" onClick={() => update({ source: null })}>
                ×
              </button>
            </span>
          )}
        </div>
      ) : (
        title && <div className="mb-1 text-center text-sm font-semibold" data-testid="chart-title">{title}</div>
      )}
      <ChartSvg kind={kind} data={data} label={name} />
      {dialog === 'data' && (
        <ChartDataEditor
          kind={kind}
          data={data}
          onCancel={() => setDialog(null)}
          onApply={(next) => {
            setDialog(null)
            update({ data: next, source: null })
          }}
        />
      )}
      {dialog === 'table' && <TablePicker doc={editor.state.doc} chartPos={typeof getPos() === 'number' ? (getPos() as number) : 0} onPick={pick} onCancel={() => setDialog(null)} />}
    </div>
  )
}
