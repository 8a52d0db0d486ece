// The editor's extensions: the body format's nodes and marks, with the screen's node views,
// keyboard rules, find, inline-code colouring and the placeholder.

import { Extension, type AnyExtension, type Extensions } from '@tiptap/core'
import { Plugin, PluginKey } from '@tiptap/pm/state'
import { ReactNodeViewRenderer } from '@tiptap/react'
import { Placeholder } from '@tiptap/extensions'
import { createBodyExtensions } from '../../body'
import { BlockEndCaret } from './blockEndPlugin'
import { darkTextColourPlugin } from './darkTextColour'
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
import { promptRenameVariable } from '../../panels/tools/variables'
import { TaskInput } from './taskInput'
import { WritingKeys } from './writingKeys'

export const PLACEHOLDER = 'Start writing — press / for blocks'

/**
 * Keys go first to whichever menu is open at the caret (`current`). A key that nothing in the
 * editor claims goes to `unclaimed`: the editor itself swallows Escape, which the screen needs.
 */
export interface KeyRouter {
  current: ((event: KeyboardEvent) => boolean) | null
  unclaimed?: ((event: KeyboardEvent) => boolean) | null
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

/**
 * ProseMirror takes a caret at the very start of the page, within 200 ms of the editor gaining
 * the focus, for the browser resetting the selection, and puts the previous caret back. A key
 * pressed meanwhile (Home, Ctrl+Home, Up) moves the caret there on purpose, so any key ends
 * that window. (`input.lastFocus` is the view's own record of that moment.)
 */
const KeysEndFocusGrace = Extension.create({
  name: 'keysEndFocusGrace',
  priority: 3000,
  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: new PluginKey('keysEndFocusGrace'),
        props: {
          handleKeyDown: (view) => {
            const input = (view as unknown as { input?: { lastFocus?: number } }).input
            if (input && typeof input.lastFocus === 'number') input.lastFocus = 0
            return false
          },
        },
      }),
    ]
  },
})

/** Escape that no menu of the editor took goes to the screen (which leaves the page). */
function unclaimedKeys(router: KeyRouter): Extension {
  return Extension.create({
    name: 'unclaimedKeys',
    priority: 1,
    addProseMirrorPlugins() {
      return [
        new Plugin({
          key: new PluginKey('unclaimedKeys'),
          props: {
            handleKeyDown: (_view, event) => (event.key === 'Escape' && !event.isComposing ? router.unclaimed?.(event) ?? false : false),
          },
        }),
      ]
    },
  })
}

/** A double click on a variable in an editable page renames every copy of it. */
const VariableRename = Extension.create({
  name: 'variableRename',
  addProseMirrorPlugins() {
    const editor = this.editor
    return [
      new Plugin({
        key: new PluginKey('variableRename'),
        props: {
          handleDoubleClickOn: (view, _pos, node) => {
            if (node.type.name !== 'variable' || !view.editable) return false
            void promptRenameVariable(editor, String(node.attrs.name ?? ''))
            return true
          },
        },
      }),
    ]
  },
})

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

/** Coloured text carries a lighter colour for the dark page. */
const DarkTextColour = Extension.create({
  name: 'darkTextColour',
  addProseMirrorPlugins: () => [darkTextColourPlugin()],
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
    case 'taskItem':
      // Task items come from the editor's own rule, which also works inside list items.
      return extension.extend({ addInputRules: () => [] })
    case 'table':
      return extension.configure({ resizable: true, cellMinWidth: 60, lastColumnResizable: true })
    default:
      return extension
  }
}

export function editorExtensions(router: KeyRouter): Extensions {
  return [
    KeysEndFocusGrace,
    menuKeys(router),
    ...createBodyExtensions({ trailingParagraph: true }).map(withNodeViews),
    WritingKeys,
    TaskInput,
    BlockEndCaret,
    LinkPrompt,
    VariableRename,
    FindExtension,
    InlineCodeHighlight,
    DarkTextColour,
    unclaimedKeys(router),
    SheetsLoader,
    // Only a wholly empty page shows it, not every empty line the caret visits.
    Placeholder.configure({ placeholder: ({ editor }) => (editor.isEmpty ? PLACEHOLDER : ''), showOnlyWhenEditable: false }),
  ]
}
