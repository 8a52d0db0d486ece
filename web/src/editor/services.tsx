// What the screen lends to the pieces inside the document (node views): a way to report a
// failure in the error banner.

import { createContext, useContext } from 'react'

export interface EditorServices {
  reportError: (error: unknown) => void
}

export const EditorServicesContext = createContext<EditorServices>({ reportError: () => undefined })

export const useEditorServices = () => useContext(EditorServicesContext)

/** The page zoom factor, which pointer distances are divided by. */
export function pageZoom(): number {
  const value = Number.parseFloat(getComputedStyle(document.documentElement).getPropertyValue('--page-zoom'))
  return Number.isFinite(value) && value > 0 ? value : 1
}
