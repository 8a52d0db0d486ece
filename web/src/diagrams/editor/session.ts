// What lasts for the application run rather than one editing session: the shapes and style
// on the diagram clipboard, and whether the palette and the properties panel are shown.

import type { Clip, CopiedStyle } from '../edit'

export const diagramSession = {
  clip: null as Clip | null,
  /** Pastes since the last copy: each one lands 20 units further. */
  pastes: 0,
  style: null as CopiedStyle | null,
  paletteShown: true,
  panelShown: true,
}
