import { exportCounter } from './homeModel'

export interface ExportState {
  /** ".md", ".pdf" or ".doc". */
  label: string
  done: number
  /** 0 while not yet known. */
  total: number
}

/** Bottom centre: the running export's progress, then its result notice for 4 s. */
export function ExportCard({ state, notice }: { state: ExportState | null; notice: string }) {
  if (!state && !notice) return null
  const determinate = state !== null && state.total > 1
  return (
    <div className="no-print fixed bottom-16 left-1/2 z-40 flex w-80 -translate-x-1/2 flex-col gap-2">
      {state && (
        <div role="status" data-testid="export-progress" className="rounded-lg border border-slate-200 bg-white p-3 text-sm shadow-lg dark:border-slate-700 dark:bg-slate-800 dark:text-slate-100">
          <div className="flex justify-between gap-2">
            <span>Exporting {state.label}…</span>
            {state.total > 0 && <span className="tabular-nums text-slate-500 dark:text-slate-400">{exportCounter(state.done, state.total)}</span>}
          </div>
          <div className="mt-2 h-1 overflow-hidden rounded bg-slate-200 dark:bg-slate-700">
            {determinate ? (
              <div className="h-full rounded bg-accent-500" style={{ width: `${(Math.min(state.done, state.total) / state.total) * 100}%` }} />
            ) : (
              <div className="progress-indeterminate h-full w-1/3 rounded bg-accent-500" />
            )}
          </div>
        </div>
      )}
      {notice && (
        <div role="status" data-testid="export-notice" className="rounded-lg border border-slate-200 bg-white p-3 text-sm break-words shadow-lg dark:border-slate-700 dark:bg-slate-800 dark:text-slate-100">
          {notice}
        </div>
      )}
    </div>
  )
}
