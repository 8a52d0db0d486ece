// The Elements tab: blocks to insert at the caret, and shapes to type in.

import type { Editor } from '@tiptap/core'
import { SHAPE_VARIANTS, type ShapeVariant } from '../../body'
import { insertDiagram } from '../../diagrams/insert'
import { DiagramIcon } from '../../editor/icons'
import { chainAfterSelection } from '../../editor/plugins/caret'
import { CodeIcon, DividerIcon, EntityIcon, QuoteIcon, ShapeIcon, TableIcon } from '../icons'
import { SectionTitle, TabTitle, Tile, TileGrid } from './parts'

const SHAPE_LABELS: Record<ShapeVariant, string> = {
  rectangle: 'Rectangle',
  rounded: 'Rounded',
  pill: 'Pill',
  circle: 'Circle',
  ellipse: 'Ellipse',
  diamond: 'Diamond',
  parallelogram: 'Parallelogram',
  hexagon: 'Hexagon',
  triangle: 'Triangle',
}

export default function ElementsTab({ editor, compact }: { editor: Editor; compact: boolean }) {
  // A selected picture or block stays: what the tab inserts goes after it.
  const chain = () => chainAfterSelection(editor)
  const blocks = [
    { label: 'Table', icon: <TableIcon />, run: () => chain().insertTable({ rows: 3, cols: 3, withHeaderRow: true }).run() },
    { label: 'Divider', icon: <DividerIcon />, run: () => chain().setHorizontalRule().run() },
    { label: 'Code block', icon: <CodeIcon />, run: () => chain().toggleCodeBlock().run() },
    { label: 'Quote', icon: <QuoteIcon />, run: () => chain().toggleBlockquote().run() },
    { label: 'Diagram', icon: <DiagramIcon />, run: () => insertDiagram(editor, 'blank') },
    { label: 'ER diagram', icon: <EntityIcon />, run: () => insertDiagram(editor, 'er') },
  ]
  return (
    <div data-testid="elements-panel">
      <TabTitle>Elements</TabTitle>
      <TileGrid compact={compact}>
        {blocks.map((b) => (
          <Tile key={b.label} icon={b.icon} label={b.label} title={`Insert ${b.label.toLowerCase()}`} onClick={b.run} compact={compact} />
        ))}
      </TileGrid>
      <SectionTitle>Shapes</SectionTitle>
      <TileGrid compact={compact}>
        {SHAPE_VARIANTS.map((variant) => (
          <Tile
            key={variant}
            icon={<ShapeIcon variant={variant} />}
            label={SHAPE_LABELS[variant]}
            title={`Insert a ${SHAPE_LABELS[variant].toLowerCase()} you can type in`}
            onClick={() => chain().insertContent({ type: 'shape', attrs: { variant }, content: [{ type: 'paragraph' }] }).run()}
            compact={compact}
          />
        ))}
      </TileGrid>
    </div>
  )
}
