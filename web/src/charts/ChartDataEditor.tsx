// "Chart data": a small spreadsheet of the chart's labels, series and values, with a live
// preview beside it. Applying stores the data and stops the chart following a table.

import { useEffect, useRef, useState, type ClipboardEvent } from 'react'
import { createPortal } from 'react-dom'
import type { ChartData, ChartKind } from '../body/chart-data'
import { parseGrid } from '../editor/plugins/grid'
import { ModalFrame } from '../shell/Modal'
import { hasCtrl } from '../shell/keys'
import { columnName } from '../sheets/refs'
import { ChartSvg } from './ChartSvg'
import {
  addColumn,
  addRow,
  dataOfGrid,
  deleteColumn,
  deleteRow,
  gridOfData,
  hasBadValues,
  isBadValue,
  pasteCells,
  setCell,
  type Grid,
} from './dataGrid'

interface Props {
  kind: ChartKind
  data: ChartData
  onApply: (data: ChartData) => void
  onCancel: () => void
}

const isMac = typeof navigator !== 'undefined' && /Mac/.test(navigator.platform)
const APPLY_KEY = isMac ? '⌘+Enter' : 'Ctrl+Enter'

function fullySelected(input: HTMLInputElement): boolean {
  return input.selectionStart === 0 && input.selectionEnd === input.value.length && input.value.length > 0
}

export default function ChartDataEditor({ kind, data, onApply, onCancel }: Props) {
  const [grid, setGrid] = useState<Grid>(() => gridOfData(data))
  const [focus, setFocus] = useState<{ row: number; col: number }>({ row: 1, col: 1 })
  const cells = useRef(new Map<string, HTMLInputElement>())
  const bad = hasBadValues(grid)
  const gridRef = useRef(grid)
  gridRef.current = grid

  useEffect(() => {
    const input = cells.current.get(`${focus.row}:${focus.col}`)
    if (input && document.activeElement !== input) {
      input.focus()
      input.select()
    }
  }, [focus, grid])

  const apply = () => onApply(dataOfGrid(gridRef.current))

  const moveTo = (row: number, col: number) => {
    const g = gridRef.current
    const r = Math.max(0, Math.min(row, g.length - 1))
    const c = Math.max(0, Math.min(col, g[0].length - 1))
    // The top-left "Label" cell is not a field.
    setFocus(r === 0 && c === 0 ? { row: 0, col: 1 } : { row: r, col: c })
  }

  /** The grid's keys; true when the key was the grid's. */
  const gridKey = (event: KeyboardEvent): boolean => {
    if (hasCtrl(event) && event.key === 'Enter') {
      // With cells that aren't numbers the shortcut waits; Apply still takes them as 0.
      if (!hasBadValues(gridRef.current)) apply()
      return true
    }
    const input = event.target instanceof HTMLInputElement && event.target.dataset.row !== undefined ? event.target : null
    if (!input || event.isComposing) return false
    const row = Number(input.dataset.row)
    const col = Number(input.dataset.col)
    const g = gridRef.current
    const width = g[0].length
    switch (event.key) {
      case 'Enter':
        if (event.shiftKey) moveTo(row - 1, col)
        else if (row === g.length - 1) {
          setGrid(addRow(g))
          setFocus({ row: row + 1, col })
        } else moveTo(row + 1, col)
        return true
      case 'Tab': {
        const step = event.shiftKey ? -1 : 1
        let r = row
        let c = col + step
        if (c >= width) [r, c] = [row + 1, 0]
        if (c < 0) [r, c] = [row - 1, width - 1]
        if (r >= 0 && r < g.length) moveTo(r, c)
        return true
      }
      case 'ArrowUp':
        moveTo(row - 1, col)
        return true
      case 'ArrowDown':
        moveTo(row + 1, col)
        return true
      case 'ArrowLeft':
        if (!fullySelected(input) && input.selectionStart !== 0) return false
        moveTo(row, col - 1)
        return true
      case 'ArrowRight':
        if (!fullySelected(input) && input.selectionEnd !== input.value.length) return false
        moveTo(row, col + 1)
        return true
      case 'Delete':
      case 'Backspace':
        if (!fullySelected(input)) return false
        setGrid(setCell(g, row, col, ''))
        return true
    }
    return false
  }

  const onPaste = (event: ClipboardEvent<HTMLInputElement>, row: number, col: number) => {
    const text = event.clipboardData.getData('text/plain')
    if (!/[\t\n\r,]/.test(text.trim())) return
    const pasted = parseGrid(text)
    if (!pasted.length) return
    event.preventDefault()
    setGrid(pasteCells(gridRef.current, row, col, pasted))
  }

  const preview = dataOfGrid(grid)
  const cellClass = 'w-full min-w-0 bg-transparent px-1.5 py-1 outline-none focus:bg-accent-50 dark:focus:bg-slate-700'

  return createPortal(
    <ModalFrame label="Chart data" onCancel={onCancel} onKey={gridKey} className="flex max-h-[90vh] w-[min(64rem,96vw)] flex-col" testId="chart-data-editor">
      <div className="px-5 pt-4">
        <div className="text-base font-semibold">Chart data</div>
        <div className="text-xs text-slate-500 dark:text-slate-400">Column A = labels · row 1 = series names · paste from Excel/Sheets works</div>
      </div>
      <div className="flex min-h-0 flex-1 gap-4 overflow-hidden px-5 py-3">
        <div className="min-w-0 flex-1 overflow-auto">
          <table className="chart-data-grid border-collapse text-sm">
            <thead>
              <tr>
                <th className="w-8" />
                {grid[0].map((_, c) => (
                  <th key={c} className="px-1 text-center text-xs font-normal text-slate-400">
                    <span className="inline-flex items-center gap-1">
                      {columnName(c)}
                      {c > 0 && grid[0].length > 2 && (
                        <button type="button" title="Delete this series (column)" aria-label="Delete this series (column)" className="text-slate-400 hover:text-red-600" onClick={() => setGrid(deleteColumn(grid, c))}>
                          ×
                        </button>
                      )}
                    </span>
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {grid.map((row, r) => (
                <tr key={r}>
                  <td className="pr-1 text-right text-xs text-slate-400">
                    <span className="inline-flex items-center gap-1">
                      {r > 0 && grid.length > 2 && (
                        <button type="button" title="Delete this row" aria-label="Delete this row" className="text-slate-400 hover:text-red-600" onClick={() => setGrid(deleteRow(grid, r))}>
                          ×
                        </button>
                      )}
                      {r + 1}
                    </span>
                  </td>
                  {row.map((text, c) => {
                    const wrong = r > 0 && c > 0 && isBadValue(text)
                    return (
                      <td
                        key={c}
                        className={`min-w-[5.5rem] border border-slate-200 dark:border-slate-700 ${r === 0 || c === 0 ? 'bg-slate-50 font-medium dark:bg-slate-800' : ''} ${wrong ? 'bg-red-50 text-red-600 dark:bg-red-950/50 dark:text-red-400' : ''}`}
                        title={wrong ? 'Not a number — counts as 0' : undefined}
                      >
                        {r === 0 && c === 0 ? (
                          <span className="block px-1.5 py-1 text-slate-500">Label</span>
                        ) : (
                          <input
                            ref={(el) => {
                              if (el) cells.current.set(`${r}:${c}`, el)
                              else cells.current.delete(`${r}:${c}`)
                            }}
                            data-row={r}
                            data-col={c}
                            aria-label={`${columnName(c)}${r + 1}`}
                            value={text}
                            className={cellClass}
                            onFocus={() => setFocus({ row: r, col: c })}
                            onChange={(event) => setGrid(setCell(grid, r, c, event.target.value))}
                            onPaste={(event) => onPaste(event, r, c)}
                          />
                        )}
                      </td>
                    )
                  })}
                </tr>
              ))}
            </tbody>
          </table>
          <div className="mt-2 flex gap-2">
            <button type="button" className="rounded-md border border-slate-200 px-2 py-1 text-xs hover:bg-slate-50 dark:border-slate-700 dark:hover:bg-slate-800" onClick={() => setGrid(addRow(grid))}>
              Add row
            </button>
            <button type="button" className="rounded-md border border-slate-200 px-2 py-1 text-xs hover:bg-slate-50 dark:border-slate-700 dark:hover:bg-slate-800" onClick={() => setGrid(addColumn(grid))}>
              Add series
            </button>
          </div>
        </div>
        <div className="w-[22rem] shrink-0" data-testid="chart-data-preview">
          <ChartSvg kind={kind} data={preview} label="Preview" />
        </div>
      </div>
      <div className="flex items-center gap-3 border-t border-slate-200 px-5 py-3 text-xs text-slate-500 dark:border-slate-700 dark:text-slate-400">
        <span className="flex-1">
          Enter ↓ · Tab → · arrows move · {APPLY_KEY} applies
          {bad && <span className="ml-2 text-red-600 dark:text-red-400">Some cells aren't numbers (shown red).</span>}
        </span>
        <button type="button" className="rounded-md px-3 py-1.5 text-sm hover:bg-slate-100 dark:hover:bg-slate-800" onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className="rounded-md bg-accent-600 px-3 py-1.5 text-sm text-white hover:bg-accent-700 disabled:opacity-50" onClick={apply}>
          Apply
        </button>
      </div>
    </ModalFrame>,
    document.body,
  )
}
