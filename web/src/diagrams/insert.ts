// Putting a new diagram block into the page: the one entry point for every menu that offers
// "Diagram" or "ER diagram".

import type { Editor } from '@tiptap/core'
import { chainAfterSelection } from '../editor/plugins/caret'
import { blankDiagram, erDiagram } from './templates'

export type DiagramStarter = 'blank' | 'er'

/**
 * Inserts a blank diagram, or the entity-relationship starter, at the selection. A paragraph
 * comes with it for the caret: left on the block itself, the next insert would replace it.
 */
export function insertDiagram(editor: Editor, starter: DiagramStarter = 'blank'): boolean {
  const data = starter === 'er' ? erDiagram() : blankDiagram()
  return chainAfterSelection(editor)
    .insertContent([{ type: 'diagram', attrs: { data } }, { type: 'paragraph' }])
    .run()
}
