// Where a picker's menu goes: below its button, or above when the room below is short and
// there is more above; never taller than 360 px and always 8 px inside the window.

export const PICKER_MAX_HEIGHT = 360
const ROOM_BELOW_WANTED = 240
const MARGIN = 8
const GAP = 4

export interface ButtonBox {
  left: number
  top: number
  bottom: number
}

export interface MenuPlacement {
  left: number
  /** Set when the menu opens downwards. */
  top?: number
  /** Distance from the window's bottom edge, set when the menu opens upwards. */
  bottom?: number
  maxHeight: number
}

export function placePickerMenu(button: ButtonBox, menuWidth: number, windowWidth: number, windowHeight: number): MenuPlacement {
  const below = windowHeight - button.bottom - GAP - MARGIN
  const above = button.top - GAP - MARGIN
  const left = Math.max(MARGIN, Math.min(button.left, windowWidth - MARGIN - menuWidth))
  if (below < ROOM_BELOW_WANTED && above > below) {
    return { left, bottom: windowHeight - button.top + GAP, maxHeight: Math.max(0, Math.min(PICKER_MAX_HEIGHT, above)) }
  }
  return { left, top: button.bottom + GAP, maxHeight: Math.max(0, Math.min(PICKER_MAX_HEIGHT, below)) }
}
