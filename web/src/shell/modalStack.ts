// The open modals, in the order they are stacked. Only the top one answers keys and holds
// the focus; the ones under it wait. One capture listener on the window serves them all, so
// it runs before any screen's own key handlers.

export interface ModalEntry {
  /** The dialog card; null once unmounted. */
  card: () => HTMLElement | null
  /** Sees every key press while this modal is on top. */
  onKey: (event: KeyboardEvent) => void
  /** Closes the modal as Escape would. */
  cancel: () => void
}

const stack: ModalEntry[] = []

export function topModal(): ModalEntry | undefined {
  return stack[stack.length - 1]
}

export function isTopModal(entry: ModalEntry): boolean {
  return topModal() === entry
}

/** Whether any modal is open: shortcuts that change the screen behind it wait until it closes. */
export function modalOpen(): boolean {
  return stack.length > 0
}

/**
 * Closes the top modal as Escape would (the mouse's back button and Ctrl+W do this too);
 * returns whether one was open.
 */
export function closeTopModal(): boolean {
  const top = topModal()
  top?.cancel()
  return top !== undefined
}

/** How many modals lie under a modal opened now. */
export function modalDepth(): number {
  return stack.length
}

/**
 * Puts a modal on top; returns its removal. A modal mounted together with one inside it (its
 * card contains the other's) goes under that one, since React mounts the inner one first.
 */
export function pushModal(entry: ModalEntry): () => void {
  const card = entry.card()
  const inner = card ? stack.findIndex((other) => card.contains(other.card())) : -1
  if (inner >= 0) stack.splice(inner, 0, entry)
  else stack.push(entry)
  if (stack.length === 1) {
    window.addEventListener('keydown', onKeyDown, true)
    document.addEventListener('focusin', onFocusIn, true)
  }
  return () => {
    const at = stack.indexOf(entry)
    if (at >= 0) stack.splice(at, 1)
    if (stack.length === 0) {
      window.removeEventListener('keydown', onKeyDown, true)
      document.removeEventListener('focusin', onFocusIn, true)
    }
  }
}

function onKeyDown(event: KeyboardEvent): void {
  topModal()?.onKey(event)
}

/** Focus that wanders out of the top modal (a click behind it, a screen focusing its own field) comes back. */
function onFocusIn(event: FocusEvent): void {
  const card = topModal()?.card()
  if (!card || card.contains(event.target as Node)) return
  ;(firstTabbable(card) ?? card).focus({ preventScroll: true })
}

const TABBABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
  '[contenteditable="true"]',
].join(',')

/** The elements Tab moves through inside `root`, in document order. */
export function tabbables(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(TABBABLE)).filter(
    (el) => el.tabIndex >= 0 && !el.closest('[inert]') && (typeof el.checkVisibility !== 'function' || el.checkVisibility()),
  )
}

function firstTabbable(root: HTMLElement): HTMLElement | undefined {
  return tabbables(root)[0]
}

/**
 * Tab and Shift+Tab go round inside `card`: from the last element back to the first and the
 * other way, and from outside (or the card itself) to the first or last. Returns whether the
 * focus was moved here; otherwise the browser moves it as usual.
 */
export function trapTab(card: HTMLElement, event: KeyboardEvent): boolean {
  const items = tabbables(card)
  const active = document.activeElement
  if (items.length === 0) {
    card.focus({ preventScroll: true })
    return true
  }
  const first = items[0]
  const last = items[items.length - 1]
  const inside = active instanceof Node && card.contains(active) && active !== card
  if (!inside || (event.shiftKey ? active === first : active === last)) {
    ;(event.shiftKey ? last : first).focus({ preventScroll: true })
    return true
  }
  return false
}
