// The left sidebar's Data tab: a rail button that opens the panel of table tools, charts and
// formula help (loaded on first use) beside the page.

import type { Editor } from '@tiptap/core'
import { Suspense, lazy } from 'react'

const DataTools = lazy(() => import('./DataTools'))

export function DataSidebar({ editor, open, onToggle }: { editor: Editor; open: boolean; onToggle: () => void }) {
  return (
    <div className="no-print flex shrink-0 border-r border-slate-200 dark:border-slate-800">
      <div className="flex w-12 flex-col items-center gap-1 py-2">
        <button
          type="button"
          onClick={onToggle}
          aria-pressed={open}
          title="Data"
          className={`w-10 rounded-md px-1 py-1.5 text-[11px] font-medium ${open ? 'bg-accent-100 text-accent-700 dark:bg-slate-700 dark:text-accent-300' : 'text-slate-600 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-slate-800'}`}
        >
          <span className="block text-base leading-none">▦</span>
          Data
        </button>
      </div>
      {open && (
        <div className="w-64 overflow-y-auto border-l border-slate-200 px-3 pb-4 pt-1 dark:border-slate-800" data-testid="data-panel">
          <div className="mt-2 text-sm font-semibold">Data &amp; Analytics</div>
          <Suspense fallback={null}>
            <DataTools editor={editor} />
          </Suspense>
        </div>
      )}
    </div>
  )
}
