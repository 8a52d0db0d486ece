// The bar above an open page whose file another program changed while the page had unsaved
// edits, or removed.

import type { OutsideState } from './decide'

export interface OutsideChangeBarProps {
  state: OutsideState
  onKeepMine: () => void
  onLoadTheirs: () => void
  onSave: () => void
}

const button =
  'rounded-md border px-2.5 py-1 text-xs font-medium border-amber-300 bg-white text-amber-900 hover:bg-amber-100 dark:border-amber-700 dark:bg-amber-950 dark:text-amber-100 dark:hover:bg-amber-900'

export function OutsideChangeBar({ state, onKeepMine, onLoadTheirs, onSave }: OutsideChangeBarProps) {
  if (state === 'none') return null
  return (
    <div
      role="alert"
      data-testid="outside-change-bar"
      data-state={state}
      className="no-print flex flex-wrap items-center gap-3 border-b border-amber-200 bg-amber-50 px-4 py-1.5 text-sm text-amber-900 dark:border-amber-900 dark:bg-amber-950/60 dark:text-amber-200"
    >
      {state === 'conflict' ? (
        <>
          <span className="min-w-0 flex-1">This page was changed outside Duzarer.</span>
          <button type="button" className={button} onClick={onKeepMine} title="Keep your text; the next save writes it and keeps the other version in the Recycle Bin">
            Keep mine
          </button>
          <button type="button" className={button} onClick={onLoadTheirs} title="Show the file as it is now; your unsaved edits are dropped">
            Load theirs
          </button>
        </>
      ) : (
        <>
          <span className="min-w-0 flex-1">This page's file was deleted outside Duzarer. Its text is still here: save it to keep it.</span>
          <button type="button" className={button} onClick={onSave}>
            Save again
          </button>
        </>
      )}
    </div>
  )
}
