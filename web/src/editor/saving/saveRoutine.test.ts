import { describe, expect, it } from 'vitest'
import { SaveRoutine, type SaveHooks } from './saveRoutine'

/** A page whose text the test changes, and a backend whose answers it releases by hand. */
function harness(initial: { title?: string; text?: string } = {}) {
  const page = { title: initial.title ?? 'T', text: initial.text ?? 'a', saved: '', deleting: false }
  const sent: string[] = []
  const pending: { resolve: () => void; reject: (e: unknown) => void }[] = []
  const events: string[] = []
  const hooks: SaveHooks = {
    isDeleting: () => page.deleting,
    titleBlank: () => page.title.trim() === '',
    isDirty: () => page.text !== page.saved,
    send: () => {
      const text = page.text
      sent.push(text)
      return new Promise<void>((resolve, reject) => {
        pending.push({
          resolve: () => {
            page.saved = text
            resolve()
          },
          reject,
        })
      })
    },
    onTitleRequired: () => events.push('title required'),
    onStatus: (s) => events.push(s),
    onError: (e) => events.push(`error ${String(e)}`),
    cancelAutosave: () => undefined,
  }
  return { page, sent, pending, events, routine: new SaveRoutine(hooks) }
}

const tick = () => new Promise((r) => setTimeout(r, 0))

describe('SaveRoutine', () => {
  it('runs exactly one follow-up save with the latest text, however many were asked for meanwhile', async () => {
    const h = harness()
    const first = h.routine.save(false)
    h.page.text = 'ab'
    void h.routine.save(false)
    h.page.text = 'abc'
    const byUser = h.routine.save(true)
    expect(h.sent).toEqual(['a'])
    h.pending[0].resolve()
    await tick()
    expect(h.sent).toEqual(['a', 'abc'])
    h.pending[1].resolve()
    expect(await first).toBe(true)
    expect(await byUser).toBe(true)
    expect(h.sent).toHaveLength(2)
  })

  it('refuses a blank title, telling the user only when they asked', async () => {
    const h = harness({ title: '  ' })
    expect(await h.routine.save(false)).toBe(false)
    expect(h.events).toEqual([])
    expect(await h.routine.save(true)).toBe(false)
    expect(h.events).toEqual(['title required'])
    expect(h.sent).toEqual([])
  })

  it('sends nothing for a clean page; the user still sees it as saved', async () => {
    const h = harness()
    h.page.saved = 'a'
    expect(await h.routine.save(false)).toBe(true)
    expect(h.events).toEqual([])
    expect(await h.routine.save(true)).toBe(true)
    expect(h.events).toEqual(['saved'])
    expect(h.sent).toEqual([])
  })

  it('reports a failure, and a later save tries again', async () => {
    const h = harness()
    const failing = h.routine.save(false)
    h.pending[0].reject('Disk full.')
    expect(await failing).toBe(false)
    expect(h.events).toEqual(['saving', 'error Disk full.', 'error'])
    const retry = h.routine.save(false)
    h.pending[1].resolve()
    expect(await retry).toBe(true)
  })

  it('does nothing while the page is being deleted, and drops the queued save', async () => {
    const h = harness()
    const first = h.routine.save(false)
    h.page.text = 'changed'
    void h.routine.save(false)
    h.page.deleting = true
    h.pending[0].resolve()
    await first
    await h.routine.waitIdle()
    expect(h.sent).toEqual(['a'])
    expect(await h.routine.save(true)).toBe(false)
  })
})
