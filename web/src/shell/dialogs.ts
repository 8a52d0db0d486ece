// The single modal confirm and prompt service. Screens call confirmDialog / promptDialog;
// DialogHost (mounted once by the shell) shows one request at a time.

export interface ConfirmOptions {
  title: string
  message?: string
  /** Default "OK". */
  confirmLabel?: string
  /** A red confirm button, for destructive actions. */
  danger?: boolean
}

export interface PromptOptions {
  title: string
  message?: string
  label?: string
  placeholder?: string
  initial?: string
  /** Default "OK". */
  confirmLabel?: string
  /** Select the initial text (default), or put the caret at its end. */
  selectAll?: boolean
}

export type DialogRequest =
  | { kind: 'confirm'; options: ConfirmOptions; resolve: (ok: boolean) => void }
  | { kind: 'prompt'; options: PromptOptions; resolve: (text: string | null) => void }

type Show = (request: DialogRequest | null) => void

let show: Show | null = null
let pending: DialogRequest | null = null

/** Resolves a request as cancelled: false for a confirmation, null for a prompt. */
function cancel(request: DialogRequest): void {
  if (request.kind === 'confirm') request.resolve(false)
  else request.resolve(null)
}

function open(request: DialogRequest): void {
  // One dialog at a time: a new request cancels the one showing.
  if (pending) cancel(pending)
  pending = request
  show?.(request)
}

export function confirmDialog(options: ConfirmOptions): Promise<boolean> {
  if (!show) {
    // No host mounted: the webview's own box.
    return Promise.resolve(window.confirm(options.message ? `${options.title}\n\n${options.message}` : options.title))
  }
  return new Promise((resolve) => open({ kind: 'confirm', options, resolve }))
}

export function promptDialog(options: PromptOptions): Promise<string | null> {
  if (!show) return Promise.resolve(window.prompt(options.message ?? options.title, options.initial ?? ''))
  return new Promise((resolve) => open({ kind: 'prompt', options, resolve }))
}

/** Called by the host when the user answers. */
export function settleDialog(request: DialogRequest, answer: { ok: true; text?: string } | { ok: false }): void {
  if (pending !== request) return
  pending = null
  show?.(null)
  if (!answer.ok) cancel(request)
  else if (request.kind === 'confirm') request.resolve(true)
  else request.resolve(answer.text ?? '')
}

/** The host registers itself while mounted. */
export function attachDialogHost(host: Show): () => void {
  show = host
  return () => {
    if (show === host) show = null
    if (pending) {
      cancel(pending)
      pending = null
    }
  }
}
