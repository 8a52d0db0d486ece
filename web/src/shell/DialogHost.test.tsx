import { act } from 'react'
import { createRoot, type Root } from 'react-dom/client'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { DialogHost } from './DialogHost'
import { confirmDialog, promptDialog } from './dialogs'

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true

let container: HTMLDivElement
let root: Root

const dialog = () => document.querySelector('[role="dialog"]')
const press = (key: string, target: EventTarget = document.activeElement ?? document.body) =>
  act(() => {
    target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }))
  })

beforeEach(() => {
  container = document.createElement('div')
  document.body.append(container)
  root = createRoot(container)
  act(() => root.render(<DialogHost />))
})

afterEach(() => {
  act(() => root.unmount())
  container.remove()
})

describe('DialogHost', () => {
  it('a second confirmation resolves the first as cancelled and shows the second', async () => {
    let first!: Promise<boolean>
    let second!: Promise<boolean>
    act(() => {
      first = confirmDialog({ title: 'Delete page?' })
    })
    act(() => {
      second = confirmDialog({ title: 'Empty the Recycle Bin?', danger: true, confirmLabel: 'Empty' })
    })
    await expect(first).resolves.toBe(false)
    expect(dialog()?.getAttribute('aria-label')).toBe('Empty the Recycle Bin?')
    const confirm = container.querySelector<HTMLButtonElement>('[data-testid="dialog-confirm"]')!
    expect(confirm.textContent).toBe('Empty')
    expect(confirm.className).toContain('bg-red-600')
    press('Enter', document.body)
    await expect(second).resolves.toBe(true)
    expect(dialog()).toBeNull()
  })

  it('Escape and a backdrop click cancel; the footer tells the keys', async () => {
    let answer!: Promise<boolean>
    act(() => {
      answer = confirmDialog({ title: 'Leave?', message: 'Unsaved changes.' })
    })
    expect(container.textContent).toContain('Enter to confirm · Esc to cancel')
    expect(container.textContent).toContain('Cancel')
    expect(container.querySelector('[data-testid="dialog-confirm"]')!.textContent).toBe('OK')
    press('Escape')
    await expect(answer).resolves.toBe(false)

    act(() => {
      answer = confirmDialog({ title: 'Again?' })
    })
    const backdrop = container.querySelector('[data-testid="dialog-backdrop"]')!
    act(() => {
      backdrop.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }))
    })
    await expect(answer).resolves.toBe(false)
  })

  it('a prompt selects its text, answers with what was typed, and cancels with null', async () => {
    let answer!: Promise<string | null>
    act(() => {
      answer = promptDialog({ title: 'Rename', label: 'Title', initial: 'Old name' })
    })
    const input = container.querySelector('input')!
    expect(document.activeElement).toBe(input)
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, 8])
    press('Enter', input)
    await expect(answer).resolves.toBe('Old name')

    act(() => {
      answer = promptDialog({ title: 'Rename', initial: 'Keep', selectAll: false })
    })
    const second = container.querySelector('input')!
    expect([second.selectionStart, second.selectionEnd]).toEqual([4, 4])
    press('Escape', second)
    await expect(answer).resolves.toBeNull()
  })

  it('keeps key presses from the screens behind while open', () => {
    const behind = vi.fn()
    window.addEventListener('keydown', behind)
    act(() => {
      void confirmDialog({ title: 'Sure?' })
    })
    press('s', document.body)
    expect(behind).not.toHaveBeenCalled()
    press('Escape')
    press('s', document.body)
    expect(behind).toHaveBeenCalledTimes(1)
    window.removeEventListener('keydown', behind)
  })
})

describe('without a host', () => {
  it('falls back to the webview boxes', async () => {
    act(() => root.unmount())
    root = createRoot(container)
    const confirmSpy = vi.spyOn(window, 'confirm').mockReturnValue(true)
    const promptSpy = vi.spyOn(window, 'prompt').mockReturnValue('typed')
    await expect(confirmDialog({ title: 'Delete?' })).resolves.toBe(true)
    await expect(promptDialog({ title: 'Name?', initial: 'x' })).resolves.toBe('typed')
    expect(promptSpy).toHaveBeenCalledWith('Name?', 'x')
    confirmSpy.mockRestore()
    promptSpy.mockRestore()
  })
})
