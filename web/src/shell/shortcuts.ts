// ShortcutRegistry: what every action's keys are, for the help dialog and tooltips.
// Each screen binds its own keys; this table only describes them.

import { tooltip } from './keys'

export const SHORTCUT_GROUPS = ['Global', 'Editor', 'Formatting', 'Find & Replace', 'Diagram'] as const
export type ShortcutGroup = (typeof SHORTCUT_GROUPS)[number]

export interface Shortcut {
  label: string
  /** The first is the primary key. */
  keys: string[]
  group: ShortcutGroup
}

const rows = (group: ShortcutGroup, list: [string, string[]][]): Shortcut[] =>
  list.map(([label, keys]) => ({ label, keys, group }))

export const SHORTCUTS: readonly Shortcut[] = [
  ...rows('Global', [
    ['New note', ['Ctrl+N']],
    ['New notebook (Home, Kelnotebook view)', ['Ctrl+N']],
    ['New window', ['Ctrl+Shift+N']],
    ['Open Settings (Home)', ['Ctrl+,']],
    ['Clear search (Home)', ['Esc']],
    ['Search notes (Home)', ['Start typing']],
    ['Browse by subject (Home)', ['Ctrl+Shift+F']],
    ['Switch Duzarer / Kelnotebook (Home)', ['Ctrl+Shift+D', 'Click the title']],
    ['Graph view (Home)', ['Ctrl+G']],
    ['Play / pause the graph timeline (graph view)', ['Space']],
    ['Keyboard shortcuts', ['Ctrl+/']],
    ['Zoom in', ['Ctrl+=', 'Ctrl+Scroll up', 'Pinch out']],
    ['Zoom out', ['Ctrl+-', 'Ctrl+Scroll down', 'Pinch in']],
    ['Reset zoom (100%)', ['Ctrl+0']],
  ]),
  ...rows('Editor', [
    ['New page (inside a notebook)', ['Ctrl+N']],
    ['Save note', ['Ctrl+S']],
    ['Close note / cancel dialog', ['Esc', 'Ctrl+W', 'Mouse Back']],
    ['Toggle Preview / Edit', ['Ctrl+P']],
    ['Export PDF', ['Ctrl+Shift+P']],
    ['Page history', ['Ctrl+Alt+H']],
    ['Elements / Images sidebar', ['Ctrl+\\']],
    ['Insert / edit link', ['Ctrl+K']],
    ['Quick switch: open a page or notebook', ['Ctrl+O']],
    ['Link to a page or notebook', ['[[ then type a name']],
    ['Insert block menu', ['/ on an empty line']],
  ]),
  ...rows('Formatting', [
    ['Undo', ['Ctrl+Z']],
    ['Redo', ['Ctrl+Shift+Z', 'Ctrl+Y']],
    ['Heading 1', ['Ctrl+1', 'Ctrl+Alt+1']],
    ['Heading 2', ['Ctrl+2', 'Ctrl+Alt+2']],
    ['Heading 3', ['Ctrl+3', 'Ctrl+Alt+3']],
    ['Bold', ['Ctrl+B']],
    ['Italic', ['Ctrl+I']],
    ['Underline', ['Ctrl+U']],
    ['Strikethrough', ['Ctrl+Shift+S', 'Ctrl+Shift+X']],
    ['Highlight', ['Ctrl+Shift+H']],
    ['Inline code', ['Ctrl+E']],
    ['Bullet list', ['Ctrl+Shift+8']],
    ['Numbered list', ['Ctrl+Shift+7']],
    ['Task list', ['Ctrl+Shift+9']],
    ['Quote', ['Ctrl+Shift+B']],
    ['Code block', ['Ctrl+Alt+C']],
    ['Step out of a code block (line below / above)', ['Ctrl+Enter', 'Ctrl+Shift+Enter']],
    ['Indent line (at line start) / insert tab', ['Tab']],
    ['Outdent line', ['Shift+Tab', 'Backspace at line start']],
  ]),
  ...rows('Find & Replace', [
    ['Find in page', ['Ctrl+F']],
    ['Find & replace', ['Ctrl+H']],
    ['Next match', ['Enter']],
    ['Previous match', ['Shift+Enter']],
    ['Replace current + next (in replace field)', ['Enter']],
  ]),
  ...rows('Diagram', [
    ['Edit the selected diagram in full screen', ['Enter', 'Double-click']],
    ['Edit shape / connector text', ['Enter', 'F2', 'Start typing']],
    ['Undo / redo in the diagram', ['Ctrl+Z', 'Ctrl+Y']],
    ['Copy / cut / paste shapes', ['Ctrl+C', 'Ctrl+X', 'Ctrl+V']],
    ['Duplicate selection', ['Ctrl+D']],
    ['Select all / box select (shapes + connectors)', ['Ctrl+A', 'Drag on empty canvas']],
    ['Group / ungroup shapes', ['Ctrl+G', 'Ctrl+Shift+G']],
    ['Lock / unlock shapes', ['Ctrl+L']],
    ['Add a connected shape to the right', ['Tab']],
    ['Copy / paste style', ['Ctrl+Alt+C', 'Ctrl+Alt+V']],
    ['Zoom to selection', ['Shift+2']],
    ['Nudge (Shift = 10 px)', ['Arrow keys']],
    ['Delete selection', ['Delete']],
    ['Remove the selected diagram from the page', ['Delete', 'Backspace']],
    ['Pan the canvas', ['Space+drag', 'Middle-drag']],
    ['Zoom in / out / fit', ['Ctrl+Wheel', 'Ctrl+=', 'Ctrl+-', 'Ctrl+0']],
    ['Deselect / back to the page', ['Esc']],
  ]),
]

export function shortcutsByGroup(): { group: ShortcutGroup; rows: Shortcut[] }[] {
  return SHORTCUT_GROUPS.map((group) => ({ group, rows: SHORTCUTS.filter((s) => s.group === group) }))
}

/** The tooltip of a registered action: its label and primary key. */
export function shortcutTooltip(label: string): string {
  const row = SHORTCUTS.find((s) => s.label === label)
  return row ? tooltip(row.label, row.keys[0]) : label
}
