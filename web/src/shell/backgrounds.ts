// Background images of the home screen and the editor.

export const BACKGROUNDS_CHANGED_EVENT = 'duzarer:backgrounds-changed'

let changeCounter = 0

/** The counter appended to image URLs, so a replaced image is fetched again. */
export function backgroundVersion(): number {
  return changeCounter
}

/** Called after a background was set or cleared: every mounted layer asks again. */
export function notifyBackgroundsChanged(): void {
  changeCounter++
  window.dispatchEvent(new Event(BACKGROUNDS_CHANGED_EVENT))
}
