import { useLayoutEffect, useRef, useState, type ReactNode } from 'react'
import { hasCtrl } from './keys'
import { modalDepth, pushModal, topModal, trapTab, type ModalEntry } from './modalStack'

/** The look of a modal card; dialogs with a layout of their own add their size to it. */
export const MODAL_CARD =
  'rounded-xl border border-slate-200 bg-white text-slate-900 shadow-2xl dark:border-slate-700 dark:bg-slate-900 dark:text-slate-100'

interface KeyHandlers {
  onCancel: () => void
  onConfirm?: () => void
  onKey?: (event: KeyboardEvent) => boolean
}

export interface ModalFrameProps extends KeyHandlers {
  /** The dialog's accessible name. */
  label: string
  /** Classes of the card: its size and layout, on top of `MODAL_CARD`. */
  className?: string
  /** The card's test id; the backdrop's is this followed by "-backdrop". */
  testId?: string
  /** The card covers the whole window, without a card's frame or a dimmed backdrop. */
  fullWindow?: boolean
  children?: ReactNode
}

/**
 * A modal card over a dimmed backdrop: the one place that decides what keys and focus do
 * while a dialog is open. Only the top modal answers: Escape cancels it (an open menu inside
 * closes first), Enter confirms when `onConfirm` is given, and Tab goes round inside it. Other
 * key presses stay with the dialog and never reach the screens behind, except those with
 * Ctrl or Command, which are the page's shortcuts (zoom, save) and work over a dialog too. A
 * dialog that binds such a key itself claims it in `onKey`. The focus stays inside while the
 * modal is on top and goes back where it was when it closes.
 */
export function ModalFrame({ label, onCancel, onConfirm, onKey, className = '', testId, fullWindow = false, children }: ModalFrameProps) {
  const cardRef = useRef<HTMLDivElement>(null)
  const handlers = useRef<KeyHandlers>({ onCancel, onConfirm, onKey })
  handlers.current = { onCancel, onConfirm, onKey }
  const [depth] = useState(modalDepth)
  // Read at the first render, before anything inside the dialog takes the focus.
  const [opener] = useState(() => document.activeElement)

  useLayoutEffect(() => {
    const entry: ModalEntry = {
      card: () => cardRef.current,
      onKey: (event) => answerKey(event, cardRef.current, handlers.current),
      cancel: () => handlers.current.onCancel(),
    }
    const remove = pushModal(entry)
    const card = cardRef.current
    if (card && !card.contains(document.activeElement)) card.focus({ preventScroll: true })
    return () => {
      const wasTop = topModal() === entry
      remove()
      if (wasTop) restoreFocus(opener)
    }
  }, [opener])

  return (
    <div
      className={fullWindow ? 'fixed inset-0 flex' : 'fixed inset-0 flex items-center justify-center bg-slate-900/40 p-4'}
      // Each modal covers the ones opened before it.
      style={{ zIndex: 50 + depth }}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onCancel()
      }}
      data-testid={testId ? `${testId}-backdrop` : undefined}
    >
      <div
        ref={cardRef}
        role="dialog"
        aria-modal="true"
        aria-label={label}
        tabIndex={-1}
        data-testid={testId}
        // Keys typed inside stay inside, except the page's Ctrl/Command shortcuts.
        onKeyDown={(event) => {
          if (!hasCtrl(event)) event.stopPropagation()
        }}
        className={`${fullWindow ? '' : MODAL_CARD} outline-none ${className}`}
      >
        {children}
      </div>
    </div>
  )
}

function answerKey(event: KeyboardEvent, card: HTMLElement | null, handlers: KeyHandlers): void {
  const target = event.target instanceof Element ? event.target : null
  const inside = !!card && !!target && card.contains(target)
  const handled = () => {
    event.preventDefault()
    event.stopImmediatePropagation()
  }
  if (handlers.onKey?.(event)) {
    handled()
  } else if (event.key === 'Escape') {
    if (event.isComposing || (inside && target?.closest('[data-picker-menu]'))) return
    handled()
    handlers.onCancel()
  } else if (event.key === 'Tab' && card) {
    if (trapTab(card, event)) handled()
    else if (!inside) event.stopImmediatePropagation()
  } else if (event.key === 'Enter' && handlers.onConfirm && !event.isComposing) {
    // A focused button answers Enter itself.
    if (inside && target?.tagName === 'BUTTON') return
    handled()
    handlers.onConfirm()
  } else if (!inside && !hasCtrl(event)) {
    event.stopImmediatePropagation()
  }
}

/** Back to where the focus was before the modal opened, when that is still there and not covered by another modal. */
function restoreFocus(opener: Element | null): void {
  const below = topModal()?.card() ?? null
  if (opener instanceof HTMLElement && opener.isConnected && (!below || below.contains(opener))) {
    opener.focus({ preventScroll: true })
    if (document.activeElement === opener) return
  }
  // The opener is gone or disabled meanwhile: the modal underneath takes the focus.
  below?.focus({ preventScroll: true })
}

/** The ✕ at the top right of a dialog; `label` names what it closes. */
export function CloseButton({ label, onClick, disabled }: { label: string; onClick: () => void; disabled?: boolean }) {
  return (
    <button
      type="button"
      onClick={onClick}
      disabled={disabled}
      aria-label={label}
      title={label}
      className="rounded-md px-2 py-1 text-slate-500 hover:bg-slate-100 disabled:opacity-50 dark:text-slate-400 dark:hover:bg-slate-800"
    >
      ✕
    </button>
  )
}

interface ModalProps extends KeyHandlers {
  title: string
  footer?: ReactNode
  children?: ReactNode
  width?: string
  testId?: string
}

/** A titled modal card with a body and an optional footer. */
export function Modal({ title, footer, children, width = 'max-w-md', ...frame }: ModalProps) {
  return (
    <ModalFrame label={title} className={`w-full ${width}`} {...frame}>
      <div className="px-5 pt-4 text-base font-semibold">{title}</div>
      <div className="px-5 py-3 text-sm">{children}</div>
      {footer}
    </ModalFrame>
  )
}

/** The buttons of a dialog's footer. */
export const DIALOG_BUTTON =
  'rounded-md border border-slate-300 px-3 py-1.5 text-sm hover:bg-slate-100 disabled:cursor-not-allowed disabled:opacity-50 dark:border-slate-600 dark:hover:bg-slate-700'
export const DIALOG_PRIMARY_BUTTON =
  'rounded-md bg-accent-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-accent-700 disabled:cursor-not-allowed disabled:opacity-50'

/**
 * A dialog's footer: its key hint at the left and its buttons at the right, on one line. The
 * buttons never wrap their labels; the hint gives way first (shortened, and left out in a
 * narrow window, where the buttons need the room).
 */
export function DialogFooter({ hint, children }: { hint?: ReactNode; children?: ReactNode }) {
  return (
    <div className="flex items-center justify-end gap-3 rounded-b-xl border-t border-slate-200 bg-slate-50 px-5 py-3 dark:border-slate-700 dark:bg-slate-800/60" data-testid="dialog-footer">
      {hint && <span className="mr-auto hidden min-w-0 truncate text-xs text-slate-500 sm:block dark:text-slate-400">{hint}</span>}
      <div className="flex shrink-0 gap-2 whitespace-nowrap">{children}</div>
    </div>
  )
}
