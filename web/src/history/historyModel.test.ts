import { describe, expect, it } from 'vitest'
import type { PageVersion } from '../shell/types'
import { changeSummary, dayHeading, groupByDay, neighbour, readableText } from './historyModel'

const version = (id: string, at: string): PageVersion => ({ version: id, at, size: 10, summary: 'Edited' })

describe('page history model', () => {
  it('groups versions under Today, Yesterday and older dates', () => {
    const now = new Date(2025, 2, 10, 15, 0)
    const at = (day: number, hour: number) => new Date(2025, 2, day, hour, 0).toISOString()
    const groups = groupByDay([version('a', at(10, 14)), version('b', at(10, 9)), version('c', at(9, 23)), version('d', at(2, 8))], now, 'en-GB')
    expect(groups.map((g) => [g.heading, g.versions.map((v) => v.version)])).toEqual([
      ['Today', ['a', 'b']],
      ['Yesterday', ['c']],
      ['Sunday, 2 March 2025', ['d']],
    ])
    expect(dayHeading('not a time', now)).toBe('not a time')
  })

  it('moves the selection with the arrow keys and stops at the ends', () => {
    const list = [version('a', ''), version('b', ''), version('c', '')]
    expect(neighbour(list, 'a', 1)).toBe('b')
    expect(neighbour(list, 'c', 1)).toBe('c')
    expect(neighbour(list, 'a', -1)).toBe('a')
    expect(neighbour(list, 'gone', 1)).toBe('a')
    expect(neighbour([], null, 1)).toBeNull()
  })

  it('shows bodies as plain text and summarises a comparison', () => {
    expect(readableText('See ![pic](assets/a.png) and [the plan](duzarer://x).\n\n\n\nEnd')).toBe('See [image] and the plan.\n\nEnd')
    expect(readableText('  \n')).toBe('')
    expect(changeSummary(0, 0, false)).toBe('Same text as now')
    expect(changeSummary(1, 3, false)).toBe('1 word added since · 3 words removed since')
    expect(changeSummary(0, 0, true)).toBe('Title changed')
  })
})
