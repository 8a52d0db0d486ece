// What the editor loads on the first formula, chart or table tool of a page: the formula
// display and reference picking, and charts following their tables.

import type { Editor } from '@tiptap/core'
import { chartSyncPlugin } from '../charts/chartSync'
import { formulaDisplayPlugin } from './formulaDisplay'
import './sheets.css'

export { FunctionMenu } from './FunctionMenu'

/** Puts the plugins first, so a click that picks a reference is not taken for a cell selection. */
export function installSheets(editor: Editor): void {
  if (editor.isDestroyed) return
  for (const plugin of [chartSyncPlugin(), formulaDisplayPlugin()]) editor.registerPlugin(plugin, (p, plugins) => [p, ...plugins])
}
