// The editor's menus: cardinality per end, relationship pairs, arrangement, templates,
// export, the canvas's context menu and the shape picker for "Add shape here…".

import { useState } from 'react'
import { NOTATIONS, RELATIONSHIP_PAIRS, RELATIONSHIP_PAIRS_NOTE, RELATIONSHIP_PAIRS_TITLE, searchPalette } from '../catalogue'
import type { Point } from '../geometry'
import { LAYOUTS } from '../layout'
import { TEMPLATES } from '../templates'
import { keyLabel } from '../../shell/keys'
import { MarkerPicture } from './MarkerPicture'
import { PaletteButton } from './Palette'
import { MenuHeading, MenuItem, MenuSeparator, Popover } from './Popover'
import { diagramSession } from './session'
import type { EditorCommands } from './useEditorCommands'
import type { DiagramDoc } from './useDiagramDoc'
import { endName } from './Toolbar'

export type MenuState =
  | { kind: 'start' | 'end' | 'pair' | 'arrange' | 'templates' | 'export'; x: number; y: number }
  | { kind: 'context' | 'add'; x: number; y: number; at: Point }

interface MenuProps {
  menu: MenuState
  doc: DiagramDoc
  commands: EditorCommands
  onClose: () => void
  onAddHere: (at: Point, x: number, y: number) => void
}

export function EditorMenu({ menu, doc, commands, onClose, onAddHere }: MenuProps) {
  const run = (action: () => void) => () => {
    onClose()
    action()
  }
  const { diagram, selection } = doc.state
  switch (menu.kind) {
    case 'start':
    case 'end': {
      const edge = diagram.edges.find((e) => e.id === selection.edges[0])
      if (!edge) return null
      const name = endName(diagram, edge, menu.kind)
      const end = menu.kind
      return (
        <Popover x={menu.x} y={menu.y} label={`Cardinality at the “${name}” end`} onClose={onClose} width="w-80">
          <MenuHeading>Cardinality at the “{name}” end</MenuHeading>
          <MenuItem label="None (plain line)" onSelect={run(() => commands.setEnd(end, 'none'))} />
          {NOTATIONS.map((notation) => (
            <div key={notation.name} className="mt-1">
              <MenuSeparator />
              <div className="px-2.5 pt-1 text-xs font-semibold">{notation.name}</div>
              <div className="px-2.5 pb-1 text-[11px] text-slate-500 dark:text-slate-400">{notation.hint}</div>
              {notation.presets.map((preset) => (
                <MenuItem key={preset.label} label={preset.label} onSelect={run(() => commands.setEnd(end, preset.marker, preset.text))}>
                  <MarkerPicture marker={preset.marker} text={preset.text} />
                </MenuItem>
              ))}
            </div>
          ))}
        </Popover>
      )
    }
    case 'pair':
      return (
        <Popover x={menu.x} y={menu.y} label="Set both ends at once" onClose={onClose} width="w-80">
          <MenuHeading>{RELATIONSHIP_PAIRS_TITLE}</MenuHeading>
          {RELATIONSHIP_PAIRS.map((pair) => (
            <MenuItem key={pair.label} label={pair.label} onSelect={run(() => commands.setPair(pair))}>
              <span className="flex items-center">
                <span className="-scale-x-100">
                  <MarkerPicture marker={pair.start} width={30} />
                </span>
                <MarkerPicture marker={pair.end} width={30} />
              </span>
            </MenuItem>
          ))}
          <div className="px-2.5 py-1.5 text-[11px] text-slate-500 dark:text-slate-400">{RELATIONSHIP_PAIRS_NOTE}</div>
        </Popover>
      )
    case 'arrange': {
      const count = selection.shapes.length
      const heading = `Arrange ${count >= 2 ? `${count} selected shapes` : 'all shapes'}`
      return (
        <Popover x={menu.x} y={menu.y} label={heading} onClose={onClose}>
          <MenuHeading>{heading}</MenuHeading>
          {LAYOUTS.map((layout) => (
            <MenuItem key={layout.kind} label={layout.label} hint={layout.hint} onSelect={run(() => commands.arrange(layout.kind))} />
          ))}
        </Popover>
      )
    }
    case 'templates':
      return (
        <Popover x={menu.x} y={menu.y} label="Insert a template" onClose={onClose}>
          <MenuHeading>Insert a template</MenuHeading>
          <div className="px-2.5 pb-1 text-[11px] text-slate-500 dark:text-slate-400">Add to the canvas</div>
          {TEMPLATES.map((template) => (
            <MenuItem key={template.label} label={template.label} hint={template.hint} onSelect={run(() => commands.insertTemplate(template))} />
          ))}
        </Popover>
      )
    case 'export': {
      const empty = diagram.nodes.length === 0
      return (
        <Popover x={menu.x} y={menu.y} label="Export as image" onClose={onClose}>
          <MenuHeading>Export as image</MenuHeading>
          <MenuItem label="SVG" hint="A vector picture file" disabled={empty} onSelect={run(() => void commands.exportFile('svg'))} />
          <MenuItem label="PNG" hint="A picture file at twice the size" disabled={empty} onSelect={run(() => void commands.exportFile('png'))} />
          <MenuSeparator />
          <MenuItem label="Copy as image" hint="PNG on the clipboard" disabled={empty} onSelect={run(() => void commands.copyImage())} />
          <MenuItem label="Insert as image below" hint="A picture of the diagram in the page" disabled={empty} onSelect={run(() => void commands.insertImageBelow())} />
        </Popover>
      )
    }
    case 'add':
      return <AddShapeMenu x={menu.x} y={menu.y} onClose={onClose} onPick={(item) => run(() => commands.addFromPalette(item, menu.at))()} />
    case 'context': {
      const shapes = selection.shapes.length
      const edges = selection.edges.length
      const at = menu.at
      if (!shapes && !edges) {
        return (
          <Popover x={menu.x} y={menu.y} label="Canvas" onClose={onClose} width="w-56">
            <MenuItem label="Add shape here…" onSelect={() => onAddHere(at, menu.x, menu.y)} />
            <MenuItem label="Paste here" disabled={!diagramSession.clip} onSelect={run(() => commands.paste(at))} />
            <MenuSeparator />
            <MenuItem label="Select all" keys={keyLabel('Ctrl+A')} onSelect={run(commands.selectAll)} />
            <MenuItem label="Fit diagram" keys={keyLabel('Ctrl+0')} onSelect={run(commands.fit)} />
          </Popover>
        )
      }
      const locked = shapes > 0 && diagram.nodes.filter((s) => selection.shapes.includes(s.id)).every((s) => s.locked)
      return (
        <Popover x={menu.x} y={menu.y} label="Selection" onClose={onClose} width="w-60">
          {shapes === 1 && edges === 0 && <MenuItem label="Edit text" keys="Enter" onSelect={run(() => commands.edit())} />}
          {edges === 1 && shapes === 0 && <MenuItem label="Edit label" keys="Enter" onSelect={run(() => commands.edit())} />}
          <MenuItem label="Cut" keys={keyLabel('Ctrl+X')} disabled={!shapes} onSelect={run(commands.cut)} />
          <MenuItem label="Copy" keys={keyLabel('Ctrl+C')} disabled={!shapes} onSelect={run(() => void commands.copy())} />
          <MenuItem label="Paste here" disabled={!diagramSession.clip} onSelect={run(() => commands.paste(at))} />
          <MenuItem label="Duplicate" keys={keyLabel('Ctrl+D')} disabled={!shapes} onSelect={run(commands.duplicate)} />
          <MenuItem label="Delete" keys="Del" danger onSelect={run(commands.deleteSelection)} />
          {shapes > 0 && (
            <>
              <MenuSeparator />
              <MenuItem label="Bring to front" onSelect={run(commands.toFront)} />
              <MenuItem label="Send to back" onSelect={run(commands.toBack)} />
              <MenuItem label="Rotate 90° right" onSelect={run(() => commands.rotate(90))} />
              <MenuItem label="Rotate 90° left" onSelect={run(() => commands.rotate(-90))} />
              <MenuItem label="Group" keys={keyLabel('Ctrl+G')} disabled={shapes < 2} onSelect={run(commands.group)} />
              <MenuItem label="Ungroup" keys={keyLabel('Ctrl+Shift+G')} onSelect={run(commands.ungroup)} />
              <MenuItem label={locked ? 'Unlock' : 'Lock'} hint={locked ? undefined : "Lock in place — can't be moved, resized or deleted"} keys={keyLabel('Ctrl+L')} onSelect={run(commands.toggleLock)} />
              <MenuSeparator />
              <MenuItem label="Copy style" keys={keyLabel('Ctrl+Alt+C')} onSelect={run(commands.copyStyle)} />
              <MenuItem label="Paste style" keys={keyLabel('Ctrl+Alt+V')} disabled={!diagramSession.style} onSelect={run(commands.pasteStyle)} />
            </>
          )}
          {edges > 0 && (
            <>
              <MenuSeparator />
              <MenuItem label="Reverse direction" onSelect={run(commands.reverse)} />
              <MenuItem label="Swap the notation of the two ends" disabled={edges !== 1 || shapes > 0} onSelect={run(commands.swapEnds)} />
            </>
          )}
        </Popover>
      )
    }
  }
}

function AddShapeMenu({ x, y, onClose, onPick }: { x: number; y: number; onClose: () => void; onPick: (item: ReturnType<typeof searchPalette>[number]['items'][number]) => void }) {
  const [query, setQuery] = useState('')
  const sections = searchPalette(query)
  const first = sections[0]?.items[0]
  return (
    <Popover x={x} y={y} label="Add shape here" onClose={onClose} width="w-72">
      <input
        autoFocus
        type="search"
        value={query}
        placeholder="Search shapes"
        aria-label="Search shapes"
        onChange={(event) => setQuery(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && first) {
            event.preventDefault()
            onPick(first)
          }
        }}
        className="mb-1 w-full rounded-md border border-slate-200 bg-white px-2 py-1 text-sm outline-none focus:border-accent-500 dark:border-slate-600 dark:bg-slate-900"
      />
      <div className="max-h-80 overflow-y-auto">
        {sections.map((section) => (
          <div key={section.group}>
            <MenuHeading>{section.group}</MenuHeading>
            <div className="grid grid-cols-4 gap-1 px-1 pb-1">
              {section.items.map((item) => (
                <PaletteButton key={item.label + item.kind} item={item} onPick={onPick} size={30} />
              ))}
            </div>
          </div>
        ))}
      </div>
    </Popover>
  )
}
