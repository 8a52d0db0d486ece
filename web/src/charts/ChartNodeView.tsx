// The chart block's node view. The drawing, its bar and its dialogs load on first use.

import { NodeViewWrapper, type NodeViewProps } from '@tiptap/react'
import { Suspense, lazy } from 'react'

const ChartBlock = lazy(() => import('./ChartBlock'))

export function ChartNodeView(props: NodeViewProps) {
  return (
    <NodeViewWrapper className="chart-node-view" data-drag-handle>
      <Suspense fallback={<div className="my-3 aspect-[480/280] max-h-80 rounded-lg border border-slate-200 dark:border-slate-700" contentEditable={false} />}>
        <ChartBlock {...props} />
      </Suspense>
    </NodeViewWrapper>
  )
}
