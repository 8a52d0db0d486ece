import { describe, expect, it } from 'vitest'
import { REFRESH_ALL, changeFor, createNotesEvents, decodeNotesChanged, mergeChanges, type EventStream, type NotesChange } from './backendEvents'

describe('decodeNotesChanged', () => {
  it.each<[string, string, NotesChange]>([
    ['a change', '{"changed":["a","b"],"removed":["c"],"refresh":false}', { changed: ['a', 'b'], removed: ['c'], refresh: false }],
    ['missing lists', '{"changed":["a"]}', { changed: ['a'], removed: [], refresh: false }],
    ['a refresh', '{"changed":[],"removed":[],"refresh":true}', REFRESH_ALL],
    ['a refresh with ids', '{"changed":["a"],"removed":[],"refresh":true}', REFRESH_ALL],
    ['broken JSON', '{"changed":[', REFRESH_ALL],
    ['not a record', '["a"]', REFRESH_ALL],
    ['null', 'null', REFRESH_ALL],
    ['ids that are not texts', '{"changed":[1,{}],"removed":[]}', REFRESH_ALL],
    ['a list that is a text', '{"changed":"a","removed":[]}', REFRESH_ALL],
  ])('%s', (_name, data, expected) => {
    expect(decodeNotesChanged(data)).toEqual(expected)
  })
})

describe('mergeChanges and changeFor', () => {
  it('joins ids without repeats, and any refresh makes the whole a refresh', () => {
    const a = { changed: ['x', 'y'], removed: [], refresh: false }
    const b = { changed: ['y'], removed: ['z'], refresh: false }
    expect(mergeChanges(null, a)).toBe(a)
    expect(mergeChanges(a, b)).toEqual({ changed: ['x', 'y'], removed: ['z'], refresh: false })
    expect(mergeChanges(a, REFRESH_ALL)).toEqual(REFRESH_ALL)
  })

  it('tells what a change means for one note', () => {
    const change = { changed: ['x', 'z'], removed: ['z'], refresh: false }
    expect(changeFor(change, 'x')).toBe('changed')
    expect(changeFor(change, 'z')).toBe('removed')
    expect(changeFor(change, 'other')).toBeNull()
    expect(changeFor(REFRESH_ALL, 'other')).toBe('changed')
  })
})

/** A stream the test drives: it fires the events a browser's EventSource would. */
class ScriptedStream implements EventStream {
  readyState = 0
  closed = false
  private handlers = new Map<string, ((event: MessageEvent<string>) => void)[]>()
  addEventListener(type: string, listener: (event: MessageEvent<string>) => void) {
    this.handlers.set(type, [...(this.handlers.get(type) ?? []), listener])
  }
  close() {
    this.closed = true
    this.readyState = 2
  }
  fire(type: string, data = '', readyState = this.readyState) {
    this.readyState = readyState
    for (const handler of this.handlers.get(type) ?? []) handler({ data } as MessageEvent<string>)
  }
}

function hub() {
  const streams: ScriptedStream[] = []
  const pending: { run: () => void; ms: number }[] = []
  const events = createNotesEvents(
    () => {
      const stream = new ScriptedStream()
      streams.push(stream)
      return stream
    },
    {
      setTimeout: (run, ms) => pending.push({ run, ms }),
      clearTimeout: () => pending.splice(0),
    },
  )
  return { events, streams, pending }
}

describe('createNotesEvents', () => {
  it('opens one stream for all listeners and closes it after the last', () => {
    const { events, streams } = hub()
    const seen: NotesChange[][] = [[], []]
    const stop0 = events.subscribe((c) => seen[0].push(c))
    const stop1 = events.subscribe((c) => seen[1].push(c))
    expect(streams).toHaveLength(1)
    streams[0].fire('open', '', 1)
    streams[0].fire('notes-changed', '{"changed":["a"],"removed":[],"refresh":false}')
    stop0()
    stop0()
    streams[0].fire('notes-changed', '{"changed":[],"removed":["b"],"refresh":false}')
    expect(seen[0]).toEqual([{ changed: ['a'], removed: [], refresh: false }])
    expect(seen[1]).toHaveLength(2)
    expect(streams[0].closed).toBe(false)
    stop1()
    expect(streams[0].closed).toBe(true)
  })

  it('asks for a full refresh after the browser reconnected a dropped stream', () => {
    const { events, streams } = hub()
    const seen: NotesChange[] = []
    events.subscribe((c) => seen.push(c))
    streams[0].fire('open', '', 1)
    expect(seen).toEqual([])
    streams[0].fire('error', '', 0) // connecting again: the browser retries by itself
    streams[0].fire('open', '', 1)
    expect(seen).toEqual([REFRESH_ALL])
    expect(streams).toHaveLength(1)
  })

  it('opens a stream the browser gave up on again, after growing pauses, and refreshes then', () => {
    const { events, streams, pending } = hub()
    const seen: NotesChange[] = []
    const stop = events.subscribe((c) => seen.push(c))
    streams[0].fire('error', '', 2) // refused before it ever opened
    expect(pending.map((p) => p.ms)).toEqual([2000])
    pending.shift()!.run()
    streams[1].fire('error', '', 2)
    expect(pending.map((p) => p.ms)).toEqual([4000])
    pending.shift()!.run()
    streams[2].fire('open', '', 1)
    expect(seen).toEqual([]) // the first stream that opens has missed nothing
    streams[2].fire('error', '', 2)
    pending.shift()!.run()
    streams[3].fire('open', '', 1)
    expect(seen).toEqual([REFRESH_ALL])
    // Events of a stream that was replaced are not passed on.
    streams[0].fire('notes-changed', '{"changed":["old"]}')
    expect(seen).toHaveLength(1)
    stop()
    expect(streams[3].closed).toBe(true)
  })
})
