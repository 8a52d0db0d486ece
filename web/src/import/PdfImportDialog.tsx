// Asking how a PDF comes in: as editable text or as one picture per page.

import { CloseButton, ModalFrame } from '../shell/Modal'
import type { PdfImportMode } from './entry'

export interface PdfImportDialogProps {
  title: string
  fileName: string
  /** What each choice does, in the words of the screen that asks. */
  descriptions: Record<PdfImportMode, string>
  onChoose: (mode: PdfImportMode) => void
  onCancel: () => void
}

const CHOICES: { mode: PdfImportMode; label: string }[] = [
  { mode: 'editable', label: 'Editable document' },
  { mode: 'images', label: 'Pages as images' },
]

export default function PdfImportDialog({ title, fileName, descriptions, onChoose, onCancel }: PdfImportDialogProps) {
  return (
    <ModalFrame label={title} className="w-full max-w-md" testId="pdf-import-dialog" onCancel={onCancel}>
      <div className="flex items-start justify-between gap-3 px-5 pt-4">
        <div className="min-w-0">
          <div className="text-base font-semibold">{title}</div>
          <div className="truncate text-sm text-slate-500 dark:text-slate-400" title={fileName}>
            {fileName}
          </div>
        </div>
        <CloseButton label="Cancel import" onClick={onCancel} />
      </div>
      <div className="flex flex-col gap-2 px-5 py-4">
        {CHOICES.map(({ mode, label }) => (
          <button
            key={mode}
            type="button"
            autoFocus={mode === 'editable'}
            onClick={() => onChoose(mode)}
            className="rounded-lg border border-slate-200 px-4 py-3 text-left hover:border-accent-500 hover:bg-accent-50 focus:border-accent-500 focus:outline-none dark:border-slate-700 dark:hover:bg-slate-800"
          >
            <span className="block font-medium">{label}</span>
            <span className="block text-xs text-slate-500 dark:text-slate-400">{descriptions[mode]}</span>
          </button>
        ))}
      </div>
      <div className="rounded-b-xl border-t border-slate-200 bg-slate-50 px-5 py-2 text-xs text-slate-500 dark:border-slate-700 dark:bg-slate-800/60 dark:text-slate-400">
        Esc to cancel
      </div>
    </ModalFrame>
  )
}
