// The Data tab's table tools, charts and formula help. The tools work on the table holding the
// caret; each shows its answer in one line that the next answer replaces.

import type { Editor } from '@tiptap/core'
import { useState, type MouseEvent, type ReactNode } from 'react'
import { CHART_KINDS, sampleChartData, type ChartKind } from '../body/chart-data'
import { CHART_NAMES } from '../charts/geometry'
import { chainAfterSelection } from '../editor/plugins/caret'
import { loadSheets } from './loader'
import { appendAggregateRow, copyTableCsv, sortTable, type ToolResult } from './tableCommands'

const SORT_HINT = 'the column the cursor is in (numbers, %, currency, and dates sort by value)'

const FUNCTION_GROUPS: { name: string; entries: string[] }[] = [
  { name: 'Math', entries: ['SUM(B2:B9)', 'AVERAGE(B2:B9)', 'MIN(B2:B9) · MAX(B2:B9)', 'COUNT(B2:B9)', 'ROUND(n, digits)', 'MEDIAN · MODE · STDEV · VAR', 'LARGE(B2:B9, k) · SMALL', 'ABS · SQRT · POWER(n, p) · MOD(n, d)', 'PRODUCT · SUMPRODUCT(B2:B9, C2:C9)'] },
  { name: 'Conditions', entries: ['IF(test, then, else)', 'SUMIF(A2:A9, ">5", B2:B9)', 'COUNTIF(A2:A9, "apple")', 'AVERAGEIF(range, test, values)', 'AND · OR · XOR · NOT', 'IFERROR(value, fallback)', 'ISBLANK · ISNUMBER · ISTEXT · ISERROR'] },
  { name: 'Text', entries: ['CONCAT(A2, " ", B2)', 'TEXTJOIN(", ", TRUE, A2:A9)', 'LEFT(text, n) · RIGHT · MID(text, start, n)', 'LEN · UPPER · LOWER · PROPER · TRIM', 'SUBSTITUTE(text, from, to) · REPLACE', 'FIND(what, in) · SEARCH', 'VALUE · EXACT · REPT · CHAR · CODE'] },
  { name: 'Lookup', entries: ['VLOOKUP(val, A2:C9, col, FALSE)', 'HLOOKUP(val, A1:F3, row, FALSE)', 'INDEX(A2:C9, row, col)', 'MATCH(val, A2:A9, 0)', 'CHOOSE(k, a, b, c)'] },
  { name: 'Dates', entries: ['TODAY() · NOW()', 'DATE(y, m, d)', 'YEAR · MONTH · DAY · WEEKDAY', 'HOUR · MINUTE', 'DAYS(end, start)'] },
]

const toolButton =
  'rounded-md border border-slate-200 px-2 py-1.5 text-left text-xs hover:border-accent-400 hover:bg-accent-50 dark:border-slate-700 dark:hover:bg-slate-800'

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="mt-4">
      <h3 className="mb-1.5 text-xs font-semibold uppercase tracking-wide text-slate-500 dark:text-slate-400">{title}</h3>
      {children}
    </section>
  )
}

const Code = ({ children }: { children: ReactNode }) => <code className="rounded bg-slate-100 px-1 font-mono text-[0.85em] dark:bg-slate-800">{children}</code>

/** `compact`: the narrow window's sidebar, where the buttons stand in one column. */
export default function DataTools({ editor, compact = false }: { editor: Editor; compact?: boolean }) {
  const [result, setResult] = useState<ToolResult | null>(null)
  const [functionsShown, setFunctionsShown] = useState(false)

  const run = async (tool: () => ToolResult | Promise<ToolResult>) => {
    // The tools read formulas through the same engine the page shows them with.
    await loadSheets(editor)
    setResult(await tool())
  }

  // The chart comes with a paragraph below it for the caret, so writing (or a second chart)
  // goes on after it.
  const insertChart = (kind: ChartKind) => {
    chainAfterSelection(editor).insertContent([{ type: 'chart', attrs: { kind, data: sampleChartData() } }, { type: 'paragraph' }]).run()
  }

  // Buttons keep the editor's selection: the tools act where the caret is.
  const keepSelection = (event: MouseEvent) => event.preventDefault()

  return (
    <div className="text-sm" data-testid="data-tools" onMouseDown={keepSelection}>
      <Section title="Table tools">
        <div className={`grid gap-1.5 ${compact ? 'grid-cols-1' : 'grid-cols-2'}`}>
          <button type="button" className={toolButton} title={`Sort rows ascending by ${SORT_HINT}`} onClick={() => void run(() => sortTable(editor, false))}>
            Sort A→Z
          </button>
          <button type="button" className={toolButton} title={`Sort rows descending by ${SORT_HINT}`} onClick={() => void run(() => sortTable(editor, true))}>
            Sort Z→A
          </button>
          <button type="button" className={toolButton} title="Append a row with the sum of every numeric column" onClick={() => void run(() => appendAggregateRow(editor, 'sum'))}>
            Total row
          </button>
          <button type="button" className={toolButton} title="Append a row with the average of every numeric column" onClick={() => void run(() => appendAggregateRow(editor, 'average'))}>
            Average row
          </button>
          <button type="button" className={compact ? toolButton : `${toolButton} col-span-2`} title="Copy the table as CSV — paste into Excel, Sheets, or a plain-text file" onClick={() => void run(() => copyTableCsv(editor))}>
            Copy as CSV
          </button>
        </div>
        {result && (
          <p role="status" data-testid="data-tools-message" className={`mt-2 text-xs ${result.ok ? 'text-emerald-700 dark:text-emerald-400' : 'text-amber-700 dark:text-amber-400'}`}>
            {result.message}
          </p>
        )}
      </Section>

      <Section title="Charts">
        <div className={`grid gap-1.5 ${compact ? 'grid-cols-1' : 'grid-cols-2'}`}>
          {CHART_KINDS.map((kind) => (
            <button key={kind} type="button" className={toolButton} title={`Insert a ${CHART_NAMES[kind].toLowerCase()}`} onClick={() => insertChart(kind)}>
              {CHART_NAMES[kind]}
            </button>
          ))}
        </div>
      </Section>

      <Section title="Formulas">
        <p className="text-xs leading-relaxed text-slate-600 dark:text-slate-300">
          Type <Code>=</Code> in any cell, Excel-style: <Code>=SUM(B2:B9)</Code> — or click/drag other cells while typing to fill in their references. Row 1 is the header row; click a cell to edit its formula.
        </p>
        <button
          type="button"
          className="mt-2 text-xs font-medium text-accent-700 hover:underline dark:text-accent-400"
          title="List the supported formula functions"
          aria-expanded={functionsShown}
          onClick={() => setFunctionsShown((shown) => !shown)}
        >
          ƒx Functions
        </button>
        {functionsShown && (
          <div className="mt-1.5 space-y-2 text-xs" data-testid="function-list">
            {FUNCTION_GROUPS.map((group) => (
              <div key={group.name}>
                <div className="font-semibold text-slate-700 dark:text-slate-200">{group.name}</div>
                <ul className="font-mono text-[11px] text-slate-600 dark:text-slate-400">
                  {group.entries.map((entry) => (
                    <li key={entry}>{entry}</li>
                  ))}
                </ul>
              </div>
            ))}
            <p className="text-slate-600 dark:text-slate-300">
              Plus arithmetic (<Code>=B2*C2-10%</Code>), text joining with <Code>&amp;</Code>, and comparisons inside <Code>IF</Code>.
            </p>
          </div>
        )}
        <p className="mt-3 text-xs leading-relaxed text-slate-500 dark:text-slate-400">
          Table tools work on the table your cursor is in. Charts carry their own data: use <b>Edit data</b> on the chart for a spreadsheet editor, or <b>From table…</b> to pick any table on the page.
        </p>
      </Section>
    </div>
  )
}
