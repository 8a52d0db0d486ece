// The Updates section: the running version, and the latest one with what can be done about it.
// The state lives in the page-wide update store, so it survives closing the dialog.

import { backend } from '../../shell/backend'
import { InfoRow, SectionHeading, rowButton } from '../SectionParts'
import { updateStore, useUpdateState } from './updateStore'
import { CURRENT_VERSION, downloadAddress, percentReceived, statusLine, updateButton } from './updateTexts'

export function UpdatesSection(): JSX.Element {
  const state = useUpdateState()
  const button = updateButton(state)

  const act = () => {
    switch (button.action) {
      case 'check':
        void updateStore.check()
        break
      case 'install':
        void updateStore.install()
        break
      case 'open-download':
        // Opening the browser may fail quietly; the address stays on screen in the status line.
        backend.openExternal(downloadAddress(state)).catch(() => undefined)
        break
    }
  }

  const status = (
    <span data-testid="update-status" className={state.kind === 'error' ? 'text-red-600 dark:text-red-400' : undefined}>
      {statusLine(state)}
      {state.kind === 'ready' && state.note && (
        <span data-testid="update-note" className="mt-0.5 block text-amber-600 dark:text-amber-400">
          {state.note}
        </span>
      )}
    </span>
  )

  return (
    <div data-testid="settings-updates">
      <SectionHeading>Updates</SectionHeading>
      <InfoRow label="Current version" description="The version of Duzarer you're running.">
        <span className="text-sm tabular-nums text-slate-700 dark:text-slate-200" data-testid="current-version">
          {CURRENT_VERSION}
        </span>
      </InfoRow>
      <InfoRow label="Latest version" description={status}>
        <button type="button" className={rowButton} disabled={button.action === null} onClick={act}>
          {button.label}
        </button>
      </InfoRow>
      {state.kind === 'downloading' && (
        <div
          role="progressbar"
          aria-label="Download progress"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={percentReceived(state.received, state.total)}
          className="mt-1 h-1.5 w-full overflow-hidden rounded-full bg-slate-200 dark:bg-slate-700"
        >
          <div
            className="h-full rounded-full bg-accent-600 transition-[width] duration-200"
            style={{ width: `${percentReceived(state.received, state.total)}%` }}
          />
        </div>
      )}
    </div>
  )
}
