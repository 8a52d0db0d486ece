import { describe, expect, it } from 'vitest'
import { WheelGesture, anchoredScroll, applyKeyAction, pinchZoom, readZoom, stepDown, stepUp, zoomKeyAction } from './zoom'

describe('zoom steps', () => {
  it.each([
    [1, 'in', 1.1],
    [1, 'out', 0.9],
    [1.04, 'in', 1.1],
    [1.0005, 'out', 0.9],
    [0.25, 'out', 0.25],
    [5, 'in', 5],
    [1.37, 'in', 1.5],
    [1.37, 'out', 1.25],
    [3.2, 'reset', 1],
  ] as const)('%d %s → %d', (from, action, to) => {
    expect(applyKeyAction(from, action)).toBe(to)
  })

  it('steps up and down through the whole ladder', () => {
    const up = [0.25]
    while (stepUp(up[up.length - 1]) !== up[up.length - 1]) up.push(stepUp(up[up.length - 1]))
    expect(up).toEqual([0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4, 5])
    expect(stepDown(0.33)).toBe(0.25)
  })

  it('reads Ctrl or Command without Alt', () => {
    const key = (key: string, mods: Partial<{ ctrlKey: boolean; metaKey: boolean; altKey: boolean }>) =>
      zoomKeyAction({ key, ctrlKey: false, metaKey: false, altKey: false, ...mods })
    expect(key('=', { ctrlKey: true })).toBe('in')
    expect(key('+', { metaKey: true })).toBe('in')
    expect(key('-', { ctrlKey: true })).toBe('out')
    expect(key('0', { ctrlKey: true })).toBe('reset')
    expect(key('=', { ctrlKey: true, altKey: true })).toBeNull()
    expect(key('=', {})).toBeNull()
  })
})

describe('stored zoom', () => {
  it.each([
    [null, 1],
    ['', 1],
    ['abc', 1],
    ['1.25', 1.25],
    ['9', 5],
    ['0.1', 0.25],
    ['1.234', 1.23],
  ])('%j reads as %d', (raw, factor) => {
    expect(readZoom(raw)).toBe(factor)
  })
})

describe('wheel gestures', () => {
  it('a smooth gesture ending at 1.03 lands on exactly 1', () => {
    const gesture = new WheelGesture()
    let zoom = 0.8
    // Small pixel deltas 16 ms apart: one gesture, zooming in.
    const perEvent = Math.log(1.03 / 0.8) / 10
    for (let i = 0; i < 10; i++) zoom = gesture.next(zoom, { deltaY: -perEvent / 0.003, deltaMode: 0, timeStamp: 1000 + i * 16 })
    expect(zoom).toBe(1)
  })

  it('keeps its own unsnapped factor so that it can move on past 100%', () => {
    const gesture = new WheelGesture()
    let zoom = 1
    for (let i = 0; i < 40; i++) zoom = gesture.next(zoom, { deltaY: -4, deltaMode: 0, timeStamp: i * 10 })
    expect(zoom).toBeGreaterThan(1.5)
  })

  it('line units and large deltas move one step; a pause starts a new gesture', () => {
    const gesture = new WheelGesture()
    expect(gesture.next(1, { deltaY: -3, deltaMode: 1, timeStamp: 0 })).toBe(1.1)
    expect(gesture.next(1, { deltaY: 120, deltaMode: 0, timeStamp: 10 })).toBe(0.9)
    // A new gesture starts from the current factor, not from where an old one ended.
    gesture.next(2, { deltaY: -10, deltaMode: 0, timeStamp: 1000 })
    expect(gesture.next(3, { deltaY: 0, deltaMode: 0, timeStamp: 1500 })).toBe(3)
  })

  it('clamps at both ends', () => {
    const gesture = new WheelGesture()
    let zoom = 1
    for (let i = 0; i < 200; i++) zoom = gesture.next(zoom, { deltaY: 40, deltaMode: 0, timeStamp: i })
    expect(zoom).toBe(0.25)
    expect(pinchZoom(4, 3)).toBe(5)
    expect(pinchZoom(1, 1.02)).toBe(1)
    expect(pinchZoom(1, 1.5)).toBe(1.5)
  })
})

describe('anchoring', () => {
  it('keeps the anchor point at the same place on screen', () => {
    // Content point under the anchor: offset + anchor - padding, in unzoomed units.
    const offset = 300
    const anchor = 120
    const padding = 20
    const next = anchoredScroll(offset, anchor, padding, 2)
    expect((next + anchor - padding) / 2).toBe(offset + anchor - padding)
  })
})
