// The diagram block as the editor shows it: a fitted drawing with its own node view, and Enter
// on the selected block opening the full-screen editor.

import type { AnyExtension, Editor } from '@tiptap/core'
import { NodeSelection } from '@tiptap/pm/state'
import { ReactNodeViewRenderer } from '@tiptap/react'
import { DiagramBlockView } from './DiagramBlockView'

/** Sent with the block's position when Enter asks for the selected diagram to open. */
export const DIAGRAM_OPEN_EVENT = 'duzarer-diagram-open'

export interface DiagramOpenDetail {
  pos: number
}

export function withDiagramBlock(extension: AnyExtension): AnyExtension {
  return extension.extend({
    addNodeView: () => ReactNodeViewRenderer(DiagramBlockView),
    addKeyboardShortcuts(this: { editor: Editor }) {
      return {
        Enter: () => {
          const editor = this.editor
          const { selection } = editor.state
          if (!editor.isEditable || !(selection instanceof NodeSelection) || selection.node.type.name !== 'diagram') return false
          window.dispatchEvent(new CustomEvent<DiagramOpenDetail>(DIAGRAM_OPEN_EVENT, { detail: { pos: selection.from } }))
          return true
        },
      }
    },
  })
}
