import { describe, expect, it } from 'vitest'
import { FLOAT_GAP, floatingPlace } from './floatingPlace'

const visible = { top: 1000, bottom: 1600, left: 0, right: 800 }
const bar = { width: 400, height: 30 }
const block = (top: number, bottom: number, left = 40) => ({ top, bottom, left, right: left + 300 })

describe('a bar floating beside its block', () => {
  it('sits just above the block, or below it when the top of the visible part leaves no room', () => {
    expect(floatingPlace(block(1200, 1300), bar, visible, null)).toEqual({ top: 1200 - FLOAT_GAP - 30, left: 40 })
    expect(floatingPlace(block(1010, 1300), bar, visible, null).top).toBe(1300 + FLOAT_GAP)
  })

  it('prefers below when asked, and goes above when the bottom leaves no room', () => {
    expect(floatingPlace(block(1200, 1300), bar, visible, null, 'below').top).toBe(1300 + FLOAT_GAP)
    expect(floatingPlace(block(1200, 1590), bar, visible, null, 'below').top).toBe(1200 - FLOAT_GAP - 30)
  })

  it('stays beside a block that is out of sight, so that it scrolls with it', () => {
    expect(floatingPlace(block(3000, 3200), bar, visible, null).top).toBe(3000 - FLOAT_GAP - 30)
    expect(floatingPlace(block(100, 300), bar, visible, null).top).toBe(300 + FLOAT_GAP)
  })

  it('keeps a tall block’s bar at the visible top, or at the bottom when the caret is under it', () => {
    const tall = block(500, 3000)
    expect(floatingPlace(tall, bar, visible, { top: 1300, bottom: 1320 }).top).toBe(1000 + FLOAT_GAP)
    expect(floatingPlace(tall, bar, visible, { top: 1010, bottom: 1030 }).top).toBe(1600 - FLOAT_GAP - 30)
  })

  it('goes right of the block, level with its top, when the page has room there', () => {
    const narrow = { top: 1200, bottom: 1300, left: 40, right: 200 }
    expect(floatingPlace(narrow, { width: 300, height: 30 }, visible, null, 'right')).toEqual({ top: 1200, left: 200 + FLOAT_GAP })
    // Scrolled past its top: level with the top of what is visible.
    expect(floatingPlace({ ...narrow, top: 900 }, { width: 300, height: 30 }, visible, null, 'right').top).toBe(1000 + FLOAT_GAP)
    // No room at the right: above.
    expect(floatingPlace(narrow, { width: 700, height: 30 }, visible, null, 'right').top).toBe(1200 - FLOAT_GAP - 30)
  })

  it('stays inside the visible width', () => {
    expect(floatingPlace(block(1200, 1300, 700), bar, visible, null).left).toBe(800 - FLOAT_GAP - 400)
    expect(floatingPlace(block(1200, 1300, -50), bar, visible, null).left).toBe(FLOAT_GAP)
  })
})
