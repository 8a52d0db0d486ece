import { act } from 'react'
import { createRoot, type Root } from 'react-dom/client'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ModalFrame } from './Modal'
import { modalOpen } from './modalStack'

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true

let container: HTMLDivElement
let root: Root

const press = (target: EventTarget, key: string, init: KeyboardEventInit = {}) =>
  act(() => {
    target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init }))
  })

beforeEach(() => {
  container = document.createElement('div')
  document.body.append(container)
  root = createRoot(container)
})

afterEach(() => {
  act(() => root.unmount())
  container.remove()
})

describe('ModalFrame', () => {
  it('a modal mounted together with one inside it lies under it: Escape cancels the inner one only', () => {
    const outer = vi.fn()
    const inner = vi.fn()
    act(() =>
      root.render(
        <ModalFrame label="Outer" onCancel={outer}>
          <ModalFrame label="Inner" onCancel={inner}>
            <button type="button">Inside</button>
          </ModalFrame>
        </ModalFrame>,
      ),
    )
    press(document.body, 'Escape')
    expect(inner).toHaveBeenCalledTimes(1)
    expect(outer).not.toHaveBeenCalled()
    act(() => root.render(<ModalFrame label="Outer" onCancel={outer} />))
    press(document.body, 'Escape')
    expect(outer).toHaveBeenCalledTimes(1)
    act(() => root.render(<></>))
    expect(modalOpen()).toBe(false)
  })

  it('keys typed inside stay inside, except those with Ctrl or Command; a claimed key goes nowhere', () => {
    const behind = vi.fn()
    window.addEventListener('keydown', behind)
    const onKey = (event: KeyboardEvent) => event.ctrlKey && event.key === '0'
    act(() =>
      root.render(
        <ModalFrame label="Dialog" onCancel={() => undefined} onKey={onKey}>
          <input aria-label="Field" />
        </ModalFrame>,
      ),
    )
    const field = container.querySelector('input')!
    field.focus()
    press(field, 'a')
    press(document.body, 'b')
    expect(behind).not.toHaveBeenCalled()
    press(field, '=', { ctrlKey: true })
    press(document.body, '-', { metaKey: true })
    expect(behind.mock.calls.map(([event]) => (event as KeyboardEvent).key)).toEqual(['=', '-'])
    press(field, '0', { ctrlKey: true })
    expect(behind).toHaveBeenCalledTimes(2)
    window.removeEventListener('keydown', behind)
  })
})
