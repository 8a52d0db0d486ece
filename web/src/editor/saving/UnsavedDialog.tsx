// Asked when leaving a page whose changes could not be saved on the way out.

import { DIALOG_BUTTON, DIALOG_PRIMARY_BUTTON, DialogFooter, Modal } from '../../shell/Modal'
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
      width="max-w-lg"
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
        <DialogFooter hint={`${keyLabel('Ctrl+S')} to save · Esc to cancel`}>
          <button type="button" onClick={onDiscard} className={DIALOG_BUTTON}>
            Discard changes
          </button>
          <button type="button" onClick={onSave} disabled={titleBlank || saving} className={DIALOG_PRIMARY_BUTTON}>
            Save changes
          </button>
        </DialogFooter>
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
