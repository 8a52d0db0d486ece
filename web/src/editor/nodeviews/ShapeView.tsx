// A box of one of nine outlines holding paragraphs, moved by its grip.

import { NodeViewContent, NodeViewWrapper, type NodeViewProps } from '@tiptap/react'
import type { PointerEvent as ReactPointerEvent } from 'react'
import { pageZoom } from '../services'

export function ShapeView({ node, updateAttributes, editor }: NodeViewProps) {
  const { variant, dx, dy } = node.attrs as { variant: string; dx: number; dy: number }
  const editable = editor.isEditable

  const startMove = (event: ReactPointerEvent) => {
    event.preventDefault()
    event.stopPropagation()
    const startX = event.clientX
    const startY = event.clientY
    const zoom = pageZoom()
    const move = (e: PointerEvent) =>
      updateAttributes({ dx: Math.round(dx + (e.clientX - startX) / zoom), dy: Math.round(dy + (e.clientY - startY) / zoom) })
    const up = () => {
      window.removeEventListener('pointermove', move)
      window.removeEventListener('pointerup', up)
    }
    window.addEventListener('pointermove', move)
    window.addEventListener('pointerup', up)
  }

  return (
    <NodeViewWrapper
      className={`shape-node shape-${variant} group relative my-3`}
      data-shape={variant}
      style={{ transform: dx || dy ? `translate(${dx}px, ${dy}px)` : undefined }}
    >
      {editable && (
        <span
          contentEditable={false}
          onPointerDown={startMove}
          onDoubleClick={() => updateAttributes({ dx: 0, dy: 0 })}
          title="Drag to move the shape · double-click to put it back"
          className="no-print absolute -left-5 top-1 cursor-grab select-none text-slate-400 opacity-0 group-hover:opacity-100"
        >
          ⠿
        </span>
      )}
      <NodeViewContent className="shape-content" />
    </NodeViewWrapper>
  )
}
