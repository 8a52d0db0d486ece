import { useEffect, useRef, type ReactNode } from 'react'

interface ModalProps {
  title: string
  /** Backdrop click and Escape. */
  onCancel: () => void
  /** Enter, when given. */
  onConfirm?: () => void
  footer?: ReactNode
  children?: ReactNode
  width?: string
  testId?: string
  /** Sees every key press first; returning true means it was handled. */
  onKey?: (event: KeyboardEvent) => boolean
}

/**
 * A modal card over a dimmed backdrop. While it is open, key presses are kept from the
 * screens behind it: Enter and Escape are handled here, others go only to the card.
 */
export function Modal({ title, onCancel, onConfirm, footer, children, width = 'max-w-md', testId, onKey }: ModalProps) {
  const cardRef = useRef<HTMLDivElement>(null)
  const handlers = useRef({ onCancel, onConfirm, onKey })
  handlers.current = { onCancel, onConfirm, onKey }

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const inside = cardRef.current?.contains(event.target as Node) ?? false
      if (handlers.current.onKey?.(event)) {
        event.preventDefault()
        event.stopImmediatePropagation()
      } else if (event.key === 'Escape') {
        event.preventDefault()
        event.stopImmediatePropagation()
        handlers.current.onCancel()
      } else if (event.key === 'Enter' && handlers.current.onConfirm && !event.isComposing) {
        // A focused button answers Enter itself.
        if (inside && (event.target as HTMLElement).tagName === 'BUTTON') return
        event.preventDefault()
        event.stopImmediatePropagation()
        handlers.current.onConfirm()
      } else if (!inside) {
        event.stopImmediatePropagation()
      }
    }
    window.addEventListener('keydown', onKey, true)
    return () => window.removeEventListener('keydown', onKey, true)
  }, [])

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-slate-900/40 p-4"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onCancel()
      }}
      data-testid={testId ? `${testId}-backdrop` : undefined}
    >
      <div
        ref={cardRef}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        data-testid={testId}
        // Keys typed inside stay inside.
        onKeyDown={(event) => event.stopPropagation()}
        className={`w-full ${width} rounded-xl border border-slate-200 bg-white text-slate-900 shadow-2xl dark:border-slate-700 dark:bg-slate-900 dark:text-slate-100`}
      >
        <div className="px-5 pt-4 text-base font-semibold">{title}</div>
        <div className="px-5 py-3 text-sm">{children}</div>
        {footer}
      </div>
    </div>
  )
}
