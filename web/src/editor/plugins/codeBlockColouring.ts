// Code blocks are coloured by their language (or by the language recognised in them). After an
// edit only the code blocks inside the top-level blocks it touched are coloured again, so typing
// in a long page with many code blocks stays quick.

import type { AnyExtension } from '@tiptap/core'
import type { Node as PMNode } from '@tiptap/pm/model'
import { Plugin, PluginKey } from '@tiptap/pm/state'
import { Decoration, type DecorationSet } from '@tiptap/pm/view'
import { decorateAll, redecorate } from './changedRanges'

interface Lowlight {
  highlight(language: string, code: string): { children: HastNode[] }
  highlightAuto(code: string): { children: HastNode[] }
  registered(language: string): boolean
}

type HastNode = { type: string; value?: string; properties?: { className?: string[] }; children?: HastNode[] }

function colourCodeBlock(lowlight: Lowlight, block: PMNode, pos: number, out: Decoration[]): void {
  const code = block.textContent
  if (!code) return
  const language = String(block.attrs.language ?? '')
  const tree = language && lowlight.registered(language) ? lowlight.highlight(language, code) : lowlight.highlightAuto(code)
  let offset = pos + 1
  const walk = (nodes: HastNode[], classes: string[]) => {
    for (const node of nodes) {
      if (node.type === 'text') {
        const length = node.value?.length ?? 0
        if (classes.length && length) out.push(Decoration.inline(offset, offset + length, { class: classes.join(' ') }))
        offset += length
      } else if (node.children) {
        walk(node.children, [...classes, ...(node.properties?.className ?? [])])
      }
    }
  }
  walk(tree.children, [])
}

function codeColouringPlugin(lowlight: Lowlight, typeName: string): Plugin<DecorationSet> {
  const key = new PluginKey<DecorationSet>('codeBlockColouring')
  const decorateBlock = (node: PMNode, pos: number, out: Decoration[]) => {
    if (node.type.name === typeName) {
      colourCodeBlock(lowlight, node, pos, out)
      return
    }
    node.descendants((child, childPos) => {
      if (child.type.name === typeName) colourCodeBlock(lowlight, child, pos + 1 + childPos, out)
      return !child.isTextblock
    })
  }
  return new Plugin<DecorationSet>({
    key,
    state: {
      init: (_config, state) => decorateAll(state.doc, decorateBlock),
      apply: (tr, value) => (tr.docChanged ? redecorate(tr, value, decorateBlock) : value),
    },
    props: { decorations: (state) => key.getState(state) },
  })
}

/** The code block extension with its colouring plugin in place of the one that colours the whole page after every change. */
export function withIncrementalColouring(codeBlock: AnyExtension): AnyExtension {
  return codeBlock.extend({
    addProseMirrorPlugins() {
      const others = (this.parent?.() ?? []).filter((plugin: Plugin) => !(plugin as unknown as { key: string }).key.startsWith('lowlight$'))
      return [...others, codeColouringPlugin(this.options.lowlight as Lowlight, this.name)]
    },
  })
}
