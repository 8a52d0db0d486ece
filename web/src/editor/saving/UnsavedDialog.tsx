// Asked when leaving a page whose changes could not be saved on the way out.

import { Modal } from '../../shell/Modal'
import { hasCtrl, keyLabel } from '../../shell/keys'

export interface UnsavedDialogProps {
  titleBlank: boolean
  saving: boolean
  saved: boolean
  onDiscard: () => void
  onSave: () => void
  onCancel: () => void
}

export function UnsavedDialog({ titleBlank, saving, saved, onDiscard, onSave, onCancel }: UnsavedDialogProps) {
  return (
    <Modal
      title="Unsaved changes"
      testId="unsaved-dialog"
      onCancel={onCancel}
      onKey={(event) => {
        // Ctrl+S here means "Save changes".
        if (hasCtrl(event) && event.key.toLowerCase() === 's') {
          if (!titleBlank) onSave()
          return true
        }
        return false
      }}
      footer={
        <div className="flex items-center justify-between gap-3 rounded-b-xl border-t border-slate-200 bg-slate-50 px-5 py-3 dark:border-slate-700 dark:bg-slate-800/60">
          <span className="text-xs text-slate-500 dark:text-slate-400">{keyLabel('Ctrl+S')} to save · Esc to cancel</span>
          <div className="flex gap-2">
            <button
              type="button"
              onClick={onDiscard}
              className="rounded-md border border-slate-300 px-3 py-1.5 text-sm hover:bg-slate-100 dark:border-slate-600 dark:hover:bg-slate-700"
            >
              Discard changes
            </button>
            <button
              type="button"
              onClick={onSave}
              disabled={titleBlank || saving}
              className="rounded-md bg-accent-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-accent-700 disabled:cursor-not-allowed disabled:opacity-50"
            >
              Save changes
            </button>
          </div>
        </div>
      }
    >
      <div className="flex items-start gap-3">
        <p className="flex-1 text-slate-600 dark:text-slate-300">You have unsaved changes to this note. Save them before leaving?</p>
        <button
          type="button"
          aria-label="Close"
          onClick={onCancel}
          className="-mt-9 rounded p-1 text-slate-400 hover:bg-slate-100 dark:hover:bg-slate-800"
        >
          ✕
        </button>
      </div>
      {titleBlank && <p className="mt-2 text-sm text-amber-700 dark:text-amber-400">Add a title before you can save.</p>}
      {saved && <p className="mt-2 text-sm text-green-700 dark:text-green-400">✓ Changes saved</p>}
    </Modal>
  )
}
