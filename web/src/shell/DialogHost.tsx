import { useEffect, useLayoutEffect, useRef, useState } from 'react'
import { attachDialogHost, settleDialog, type DialogRequest } from './dialogs'
import { DIALOG_BUTTON, DIALOG_PRIMARY_BUTTON, DialogFooter, Modal } from './Modal'

/** Shows the one pending confirmation or prompt. */
export function DialogHost() {
  const [request, setRequest] = useState<DialogRequest | null>(null)
  useEffect(() => attachDialogHost(setRequest), [])
  if (!request) return null
  // A fresh instance per request, so a prompt's text starts from its own initial value.
  return <DialogCard key={serialOf(request)} request={request} />
}

const serials = new WeakMap<DialogRequest, number>()
let nextSerial = 1
function serialOf(request: DialogRequest): number {
  let serial = serials.get(request)
  if (serial === undefined) {
    serial = nextSerial++
    serials.set(request, serial)
  }
  return serial
}

function DialogCard({ request }: { request: DialogRequest }) {
  const { options } = request
  const [text, setText] = useState(request.kind === 'prompt' ? (request.options.initial ?? '') : '')
  const inputRef = useRef<HTMLInputElement>(null)
  const confirmRef = useRef<HTMLButtonElement>(null)
  const danger = request.kind === 'confirm' && request.options.danger

  useLayoutEffect(() => {
    const input = inputRef.current
    if (input && request.kind === 'prompt') {
      input.focus()
      if (request.options.selectAll ?? true) input.select()
      else input.setSelectionRange(input.value.length, input.value.length)
    } else {
      confirmRef.current?.focus()
    }
  }, [request])

  const confirm = () => settleDialog(request, { ok: true, text })
  const cancel = () => settleDialog(request, { ok: false })

  return (
    <Modal
      title={options.title}
      onCancel={cancel}
      onConfirm={confirm}
      testId="dialog"
      footer={
        <DialogFooter hint="Enter to confirm · Esc to cancel">
          <button type="button" onClick={cancel} className={DIALOG_BUTTON}>
            Cancel
          </button>
          <button
            ref={confirmRef}
            type="button"
            onClick={confirm}
            data-testid="dialog-confirm"
            className={danger ? 'rounded-md bg-red-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-red-700' : DIALOG_PRIMARY_BUTTON}
          >
            {options.confirmLabel ?? 'OK'}
          </button>
        </DialogFooter>
      }
    >
      {options.message && <p className="mb-2 whitespace-pre-line text-slate-600 dark:text-slate-300">{options.message}</p>}
      {request.kind === 'prompt' && (
        <label className="block">
          {request.options.label && (
            <span className="mb-1 block text-xs font-medium text-slate-500 dark:text-slate-400">
              {request.options.label}
            </span>
          )}
          <input
            ref={inputRef}
            value={text}
            placeholder={request.options.placeholder}
            onChange={(event) => setText(event.target.value)}
            className="w-full rounded-md border border-slate-300 bg-white px-2.5 py-1.5 text-sm outline-none focus:border-accent-500 focus:ring-2 focus:ring-accent-300 dark:border-slate-600 dark:bg-slate-800"
          />
        </label>
      )}
    </Modal>
  )
}
