import { CloseButton } from '../../shell/Modal'
import type { KeptCopy } from '../../shell/types'

/**
 * Says that a save found the page's file changed by another program, and where that version
 * went: the Recycle Bin keeps it as a page of its own, so nothing typed elsewhere is lost.
 */
export function OutsideChangeNotice({ copy, onDismiss }: { copy: KeptCopy; onDismiss: () => void }) {
  return (
    <div
      role="status"
      data-testid="outside-change-notice"
      className="no-print flex items-center gap-3 border-b border-amber-200 bg-amber-50 px-4 py-1.5 text-sm text-amber-900 dark:border-amber-900 dark:bg-amber-950/60 dark:text-amber-200"
    >
      <span className="min-w-0 flex-1">
        This page was changed by another program. That version is kept in the Recycle Bin as “{copy.title}”.
      </span>
      <CloseButton label="Dismiss" onClick={onDismiss} />
    </div>
  )
}
