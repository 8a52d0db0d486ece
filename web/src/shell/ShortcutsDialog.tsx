import { keyLabel } from './keys'
import { Modal } from './Modal'
import { shortcutsByGroup } from './shortcuts'

/** "Keyboard shortcuts": the registry by group, one key cap per key description. */
export function ShortcutsDialog({ onClose }: { onClose: () => void }) {
  return (
    <Modal
      title="Keyboard shortcuts"
      onCancel={onClose}
      width="max-w-2xl"
      testId="shortcuts-dialog"
      onKey={(event) => {
        if ((event.ctrlKey || event.metaKey) && event.key === '/') {
          onClose()
          return true
        }
        return false
      }}
      footer={
        <div className="rounded-b-xl border-t border-slate-200 px-5 py-2.5 text-xs text-slate-500 dark:border-slate-700 dark:text-slate-400">
          {keyLabel('Ctrl+/')} or Esc to close
        </div>
      }
    >
      <div className="max-h-[65vh] space-y-5 overflow-y-auto pr-1">
        {shortcutsByGroup().map(({ group, rows }) => (
          <section key={group}>
            <h3 className="mb-1.5 text-xs font-semibold tracking-wide text-accent-600 uppercase dark:text-accent-400">
              {group}
            </h3>
            <ul className="divide-y divide-slate-100 dark:divide-slate-800">
              {rows.map((row) => (
                <li key={`${group}:${row.label}`} className="flex items-center justify-between gap-4 py-1.5">
                  <span>{row.label}</span>
                  <span className="flex flex-wrap justify-end gap-1">
                    {row.keys.map((key) => (
                      <kbd
                        key={key}
                        className="rounded border border-slate-300 bg-slate-50 px-1.5 py-0.5 font-mono text-xs whitespace-nowrap text-slate-700 dark:border-slate-600 dark:bg-slate-800 dark:text-slate-200"
                      >
                        {keyLabel(key)}
                      </kbd>
                    ))}
                  </span>
                </li>
              ))}
            </ul>
          </section>
        ))}
      </div>
    </Modal>
  )
}
