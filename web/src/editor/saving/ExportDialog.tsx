// Choosing the format of an export; the file goes to the Downloads folder.

import { useState } from 'react'
import { DIALOG_BUTTON, DIALOG_PRIMARY_BUTTON, DialogFooter, Modal } from '../../shell/Modal'
import type { ExportFormat } from '../../shell/catalogues'

const CHOICES: { id: ExportFormat; label: string; text: string; isDefault?: boolean }[] = [
  { id: 'pdf', label: 'PDF', text: 'The page as it prints — best for sharing.', isDefault: true },
  { id: 'md', label: 'Markdown (.md)', text: 'A copy of the page file, portable anywhere.' },
  { id: 'doc', label: 'Microsoft Word (.doc)', text: 'Opens in Word with formatting intact.' },
]

export function ExportDialog({ onExport, onCancel }: { onExport: (format: ExportFormat) => void; onCancel: () => void }) {
  const [format, setFormat] = useState<ExportFormat>('pdf')
  return (
    <Modal
      title="Export page"
      testId="export-dialog"
      onCancel={onCancel}
      onConfirm={() => onExport(format)}
      footer={
        <DialogFooter hint="Enter to export · Esc to cancel">
          <button type="button" onClick={onCancel} className={DIALOG_BUTTON}>
            Cancel
          </button>
          <button type="button" onClick={() => onExport(format)} className={DIALOG_PRIMARY_BUTTON}>
            Export
          </button>
        </DialogFooter>
      }
    >
      <p className="mb-3 text-slate-600 dark:text-slate-300">Choose a format — the file is saved to your Downloads folder.</p>
      <div className="flex flex-col gap-2" role="radiogroup">
        {CHOICES.map((choice) => (
          <label
            key={choice.id}
            onDoubleClick={() => onExport(choice.id)}
            className={`flex cursor-pointer items-start gap-3 rounded-lg border px-3 py-2 ${
              format === choice.id ? 'border-accent-500 bg-accent-50 dark:bg-slate-800' : 'border-slate-200 dark:border-slate-700'
            }`}
          >
            <input type="radio" name="export-format" className="mt-1" checked={format === choice.id} onChange={() => setFormat(choice.id)} />
            <span>
              <span className="font-medium">{choice.label}</span>
              {choice.isDefault && <span className="ml-2 rounded bg-slate-100 px-1.5 py-0.5 text-xs text-slate-500 dark:bg-slate-700 dark:text-slate-300">Default</span>}
              <span className="block text-xs text-slate-500 dark:text-slate-400">{choice.text}</span>
            </span>
          </label>
        ))}
      </div>
    </Modal>
  )
}
