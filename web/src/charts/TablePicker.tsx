// "Use data from a table": the page's tables with a glimpse of each; picking one makes the
// chart follow it.

import { createPortal } from 'react-dom'
import type { Node as PMNode } from '@tiptap/pm/model'
import { TableMap } from '@tiptap/pm/tables'
import { Modal } from '../shell/Modal'
import { docTables, shownGrid } from '../sheets/tableDoc'
import { tableChartData } from './tableData'

interface Props {
  doc: PMNode
  chartPos: number
  onPick: (index: number) => void
  onCancel: () => void
}

export default function TablePicker({ doc, chartPos, onPick, onCancel }: Props) {
  const tables = docTables(doc)
  const nearestAbove = tables.filter((t) => t.pos < chartPos).pop()?.index
  return createPortal(
    <Modal title="Use data from a table" onCancel={onCancel} width="max-w-2xl" testId="table-picker">
      {tables.length === 0 ? (
        <p className="text-slate-600 dark:text-slate-300">
          This page has no tables yet. Insert one (Elements → Table), fill it in with a header row, then come back here.
        </p>
      ) : (
        <div className="flex max-h-[60vh] flex-col gap-2 overflow-y-auto">
          {tables.map((table) => {
            const map = TableMap.get(table.node)
            const grid = shownGrid(table.node)
            const usable = tableChartData(grid) !== null
            return (
              <button
                key={table.pos}
                type="button"
                disabled={!usable}
                onClick={() => onPick(table.index)}
                data-testid={`pick-table-${table.index}`}
                className="rounded-lg border border-slate-200 p-3 text-left hover:border-accent-400 hover:bg-accent-50 disabled:cursor-not-allowed disabled:opacity-60 disabled:hover:border-slate-200 disabled:hover:bg-transparent dark:border-slate-700 dark:hover:bg-slate-800"
              >
                <div className="mb-1.5 flex flex-wrap items-baseline gap-2 text-sm">
                  <span className="font-semibold">Table {table.index + 1}</span>
                  <span className="text-xs text-slate-500 dark:text-slate-400">
                    {map.height} × {map.width} · {table.pos < chartPos ? 'above' : 'below'} the chart
                  </span>
                  {table.index === nearestAbove && (
                    <span className="rounded bg-accent-100 px-1.5 text-xs text-accent-700 dark:bg-slate-700 dark:text-accent-300">Nearest above</span>
                  )}
                  {!usable && <span className="text-xs text-amber-600 dark:text-amber-400">needs a header row + data rows</span>}
                </div>
                <table className="w-full table-fixed border-collapse text-xs">
                  <tbody>
                    {grid.slice(0, 4).map((row, r) => (
                      <tr key={r} className={r === 0 ? 'font-semibold' : ''}>
                        {row.slice(0, 6).map((text, c) => (
                          <td key={c} className="truncate border border-slate-200 px-1.5 py-0.5 dark:border-slate-700">
                            {text}
                          </td>
                        ))}
                      </tr>
                    ))}
                  </tbody>
                </table>
              </button>
            )
          })}
        </div>
      )}
      <p className="mt-3 text-xs text-slate-500 dark:text-slate-400">
        The first row becomes the series names and the first column the labels. The chart then follows the table: edit a cell and the chart updates; delete the table and the chart empties. Typing the numbers in “Edit data” unlinks it.
      </p>
    </Modal>,
    document.body,
  )
}
