// Inline code is coloured when a language can be recognised with some confidence.

import { Extension } from '@tiptap/core'
import type { Node as PMNode } from '@tiptap/pm/model'
import { Plugin, PluginKey } from '@tiptap/pm/state'
import { Decoration, type DecorationSet } from '@tiptap/pm/view'
import { common, createLowlight } from 'lowlight'
import { decorateAll, redecorate } from './changedRanges'

const LANGUAGES = ['javascript', 'typescript', 'python', 'bash', 'json', 'css', 'xml', 'sql', 'java', 'c', 'cpp', 'csharp', 'go', 'rust']
const MIN_RELEVANCE = 4
const CACHE_LIMIT = 500

const lowlight = createLowlight(common)

interface Token {
  from: number
  to: number
  className: string
}

type HastNode = { type: string; value?: string; properties?: { className?: string[] }; children?: HastNode[] }

const cache = new Map<string, Token[] | null>()

/** Coloured spans (offsets within the code) of a piece of inline code, or null when unsure. */
export function highlightTokens(code: string): Token[] | null {
  const known = cache.get(code)
  if (known !== undefined) return known
  if (cache.size > CACHE_LIMIT) cache.clear()
  let tokens: Token[] | null = null
  if (code.length >= 2) {
    const result = lowlight.highlightAuto(code, { subset: LANGUAGES })
    const relevance = (result.data as { relevance?: number } | undefined)?.relevance ?? 0
    if (relevance >= MIN_RELEVANCE) {
      tokens = []
      let offset = 0
      const walk = (nodes: HastNode[], classes: string[]) => {
        for (const node of nodes) {
          if (node.type === 'text') {
            const length = node.value?.length ?? 0
            if (classes.length && length) tokens!.push({ from: offset, to: offset + length, className: classes.join(' ') })
            offset += length
          } else if (node.children) {
            walk(node.children, [...classes, ...(node.properties?.className ?? [])])
          }
        }
      }
      walk(result.children as HastNode[], [])
    }
  }
  cache.set(code, tokens)
  return tokens
}

/** Decorations of the code runs in the textblocks of `node` (at `base`, the position before it). */
function decorateNode(node: PMNode, base: number, out: Decoration[]): void {
  const visit = (block: PMNode, pos: number) => {
    if (!block.isTextblock || block.type.spec.code) return true
    // Runs of adjacent text carrying the code mark form one piece of code.
    let runStart = -1
    let runText = ''
    const flush = () => {
      if (runStart >= 0) {
        for (const t of highlightTokens(runText) ?? []) {
          out.push(Decoration.inline(runStart + t.from, runStart + t.to, { class: t.className }))
        }
      }
      runStart = -1
      runText = ''
    }
    block.forEach((child, offset) => {
      if (child.isText && child.marks.some((m) => m.type.name === 'code')) {
        if (runStart < 0) runStart = pos + 1 + offset
        runText += child.text ?? ''
      } else flush()
    })
    flush()
    return false
  }
  if (visit(node, base)) node.descendants((child, pos) => visit(child, base + 1 + pos))
}

const key = new PluginKey<DecorationSet>('inlineCodeHighlight')

export const InlineCodeHighlight = Extension.create({
  name: 'inlineCodeHighlight',
  addProseMirrorPlugins() {
    return [
      new Plugin<DecorationSet>({
        key,
        state: {
          init: (_config, state) => decorateAll(state.doc, decorateNode),
          apply: (tr, value) => (tr.docChanged ? redecorate(tr, value, decorateNode) : value),
        },
        props: { decorations: (state) => key.getState(state) },
      }),
    ]
  },
})
