// The editor's extensions: the body format's nodes and marks, with the screen's node views,
// keyboard rules, find, inline-code colouring and the placeholder.

import { Extension, type AnyExtension, type Extensions } from '@tiptap/core'
import { Plugin, PluginKey } from '@tiptap/pm/state'
import { ReactNodeViewRenderer } from '@tiptap/react'
import { Placeholder } from '@tiptap/extensions'
import { createBodyExtensions } from '../../body'
import { BlockEndCaret } from './blockEndPlugin'
import { withIncrementalColouring } from './codeBlockColouring'
import { FindExtension } from './findPlugin'
import { InlineCodeHighlight } from './inlineCodeHighlight'
import { ImageView } from '../nodeviews/ImageView'
import { MediaView } from '../nodeviews/MediaView'
import { ShapeView } from '../nodeviews/ShapeView'
import { withDiagramBlock } from '../../diagrams/block/blockExtension'
import { ChartNodeView } from '../../charts/ChartNodeView'
import { SheetsLoader } from '../../sheets/loader'
import { editLink } from './linkEditing'
import { WritingKeys } from './writingKeys'

export const PLACEHOLDER = 'Start writing — press / for blocks'

/** Keys go first to whichever menu is open at the caret. */
export interface KeyRouter {
  current: ((event: KeyboardEvent) => boolean) | null
}

function menuKeys(router: KeyRouter): Extension {
  return Extension.create({
    name: 'menuKeys',
    priority: 2000,
    addProseMirrorPlugins() {
      return [
        new Plugin({
          key: new PluginKey('menuKeys'),
          props: { handleKeyDown: (_view, event) => router.current?.(event) ?? false },
        }),
      ]
    },
  })
}

/** Ctrl+K asks for the link of the selection. */
const LinkPrompt = Extension.create({
  name: 'linkPrompt',
  addKeyboardShortcuts() {
    return {
      'Mod-k': () => {
        void editLink(this.editor)
        return true
      },
    }
  },
})

function withNodeViews(extension: AnyExtension): AnyExtension {
  switch (extension.name) {
    case 'image':
      return extension.extend({ addNodeView: () => ReactNodeViewRenderer(ImageView) })
    case 'media':
      return extension.extend({ addNodeView: () => ReactNodeViewRenderer(MediaView) })
    case 'shape':
      return extension.extend({ addNodeView: () => ReactNodeViewRenderer(ShapeView) })
    case 'diagram':
      return withDiagramBlock(extension)
    case 'chart':
      return extension.extend({ addNodeView: () => ReactNodeViewRenderer(ChartNodeView) })
    case 'codeBlock':
      return withIncrementalColouring(extension)
    case 'table':
      return extension.configure({ resizable: true, cellMinWidth: 60, lastColumnResizable: true })
    default:
      return extension
  }
}

export function editorExtensions(router: KeyRouter): Extensions {
  return [
    menuKeys(router),
    ...createBodyExtensions({ trailingParagraph: true }).map(withNodeViews),
    WritingKeys,
    BlockEndCaret,
    LinkPrompt,
    FindExtension,
    InlineCodeHighlight,
    SheetsLoader,
    // Only a wholly empty page shows it, not every empty line the caret visits.
    Placeholder.configure({ placeholder: ({ editor }) => (editor.isEmpty ? PLACEHOLDER : ''), showOnlyWhenEditable: false }),
  ]
}
