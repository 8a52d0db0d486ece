import { describe, expect, it } from 'vitest'
import { placePickerMenu } from './pickerPlacement'

describe('placePickerMenu', () => {
  it('opens below with at most 360 px when there is room', () => {
    expect(placePickerMenu({ left: 100, top: 50, bottom: 80 }, 240, 1000, 800)).toEqual({ left: 100, top: 84, maxHeight: 360 })
  })

  it('opens above when less than 240 px are left below and more above', () => {
    const placed = placePickerMenu({ left: 100, top: 600, bottom: 630 }, 240, 1000, 800)
    expect(placed).toEqual({ left: 100, bottom: 204, maxHeight: 360 })
  })

  it('stays below when above has even less room, and shrinks to fit', () => {
    expect(placePickerMenu({ left: 10, top: 100, bottom: 130 }, 224, 1000, 300)).toEqual({ left: 10, top: 134, maxHeight: 158 })
  })

  it('keeps the menu 8 px inside the window on the right and left', () => {
    expect(placePickerMenu({ left: 900, top: 50, bottom: 80 }, 240, 1000, 800).left).toBe(752)
    expect(placePickerMenu({ left: -20, top: 50, bottom: 80 }, 240, 1000, 800).left).toBe(8)
  })
})
