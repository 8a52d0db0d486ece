import { progressText, useImportState } from './importStatus'

/** Bottom right: the progress card of a running import and the notice of its result. */
export function ImportNotices() {
  const { progress, notice } = useImportState()
  if (!progress && !notice) return null
  const fraction = progress?.total ? Math.min(1, (progress.page ?? 0) / progress.total) : null
  return (
    <div className="no-print fixed right-4 bottom-4 z-40 flex w-72 flex-col gap-2">
      {progress && (
        <div
          role="status"
          className="rounded-lg border border-slate-200 bg-white p-3 text-sm shadow-lg dark:border-slate-700 dark:bg-slate-900 dark:text-slate-100"
        >
          <div className="truncate">{progressText(progress)}</div>
          <div className="mt-2 h-1 overflow-hidden rounded bg-slate-200 dark:bg-slate-700">
            {fraction === null ? (
              <div className="progress-indeterminate h-full w-1/3 rounded bg-accent-500" />
            ) : (
              <div className="h-full rounded bg-accent-500" style={{ width: `${fraction * 100}%` }} />
            )}
          </div>
        </div>
      )}
      {notice && (
        <div
          role="status"
          className={`rounded-lg border p-3 text-sm shadow-lg ${
            notice.error
              ? 'border-red-200 bg-red-50 text-red-800 dark:border-red-900 dark:bg-red-950 dark:text-red-200'
              : 'border-slate-200 bg-white dark:border-slate-700 dark:bg-slate-900 dark:text-slate-100'
          }`}
        >
          {notice.text}
        </div>
      )}
    </div>
  )
}
