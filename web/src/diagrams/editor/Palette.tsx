// The shape palette: every shape by group, searchable by name; a click adds one at the view's
// centre, a drag drops one where it lands.

import { memo, useState } from 'react'
import { PALETTE, searchPalette, type PaletteItem } from '../catalogue'
import { ShapeGraphic } from '../drawing/Drawing'
import { shapeFromPalette } from '../edit'
import { shapeBounds } from '../geometry'
import { PALETTE_DRAG_TYPE } from './Canvas'

/** The key a dragged palette entry travels under: its group and place. */
export function paletteKey(item: PaletteItem): string {
  for (const [g, section] of PALETTE.entries()) {
    const i = section.items.indexOf(item)
    if (i >= 0) return `${g}:${i}`
  }
  return ''
}

export function paletteItemByKey(key: string): PaletteItem | null {
  const [g, i] = key.split(':').map(Number)
  return PALETTE[g]?.items[i] ?? null
}

export const ShapePreview = memo(function ShapePreview({ item, size = 36 }: { item: PaletteItem; size?: number }) {
  const shape = shapeFromPalette(item, { x: 0, y: 0 }, 'preview', false)
  const preview = { ...shape, text: item.kind === 'entity' || item.kind === 'text' ? shape.text : '' }
  const b = shapeBounds(preview)
  const pad = 3
  return (
    <svg width={size} height={size} viewBox={`${b.x - pad} ${b.y - pad} ${b.w + 2 * pad} ${b.h + 2 * pad}`} className="shrink-0" aria-hidden="true">
      <ShapeGraphic shape={preview} />
    </svg>
  )
})

/** One palette entry: its picture and name; it can be dragged onto the canvas when `draggable`. */
export function PaletteButton({ item, onPick, draggable, size = 36 }: { item: PaletteItem; onPick: (item: PaletteItem) => void; draggable?: boolean; size?: number }) {
  return (
    <button
      type="button"
      title={item.label}
      aria-label={item.label}
      draggable={draggable}
      onDragStart={(event) => {
        event.dataTransfer.setData(PALETTE_DRAG_TYPE, paletteKey(item))
        event.dataTransfer.effectAllowed = 'copy'
      }}
      onClick={() => onPick(item)}
      className="dg-root flex flex-col items-center gap-0.5 rounded-md p-1 text-[10px] leading-tight text-slate-600 hover:bg-white hover:shadow-sm dark:text-slate-300 dark:hover:bg-slate-700"
    >
      <ShapePreview item={item} size={size} />
      <span className="line-clamp-2 w-full text-center">{item.label}</span>
    </button>
  )
}

export function Palette({ onAdd }: { onAdd: (item: PaletteItem) => void }) {
  const [query, setQuery] = useState('')
  const sections = searchPalette(query)
  return (
    <aside className="dg-palette flex w-56 shrink-0 flex-col border-r border-slate-200 bg-slate-50 dark:border-slate-700 dark:bg-slate-900" data-testid="diagram-palette">
      <div className="p-2">
        <input
          type="search"
          value={query}
          placeholder="Search shapes"
          aria-label="Search shapes"
          onChange={(event) => setQuery(event.target.value)}
          className="w-full rounded-md border border-slate-200 bg-white px-2 py-1 text-sm outline-none focus:border-accent-500 dark:border-slate-600 dark:bg-slate-800"
        />
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto px-2 pb-3">
        {sections.length === 0 && <div className="px-1 py-2 text-xs text-slate-500">No shapes match.</div>}
        {sections.map((section) => (
          <section key={section.group} className="mb-2">
            <h3 className="px-1 pt-2 pb-1 text-[11px] font-semibold tracking-wide text-slate-500 uppercase dark:text-slate-400">{section.group}</h3>
            <div className="grid grid-cols-3 gap-1">
              {section.items.map((item) => (
                <PaletteButton key={item.label + item.kind} item={item} onPick={onAdd} draggable />
              ))}
            </div>
          </section>
        ))}
      </div>
    </aside>
  )
}
