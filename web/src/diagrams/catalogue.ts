// What a diagram can hold: the shape kinds with their sizes, the palette, the colour themes,
// the end markers and the cardinality notations built from them.

export type ShapeGroup = 'General' | 'Flowchart' | 'Entity relation'

export interface ShapeKindInfo {
  label: string
  w: number
  /** 0 for entities, whose height follows their fields. */
  h: number
  text: string
  group: ShapeGroup
}

const kind = (label: string, w: number, h: number, group: ShapeGroup, text = ''): ShapeKindInfo => ({ label, w, h, text, group })

export const SHAPE_KINDS = {
  rect: kind('Rectangle', 120, 60, 'General'),
  rounded: kind('Rounded rectangle', 120, 60, 'General'),
  ellipse: kind('Ellipse', 120, 80, 'General'),
  circle: kind('Circle', 80, 80, 'General'),
  diamond: kind('Diamond', 100, 100, 'General'),
  triangle: kind('Triangle', 90, 80, 'General'),
  hexagon: kind('Hexagon', 120, 70, 'General'),
  parallelogram: kind('Parallelogram', 130, 60, 'General'),
  trapezoid: kind('Trapezoid', 120, 60, 'General'),
  star: kind('Star', 90, 90, 'General'),
  cloud: kind('Cloud', 140, 90, 'General'),
  callout: kind('Callout', 130, 80, 'General'),
  pentagon: kind('Pentagon', 100, 90, 'General'),
  octagon: kind('Octagon', 90, 90, 'General'),
  cube: kind('Cube', 100, 90, 'General'),
  arrow: kind('Arrow', 130, 70, 'General'),
  cross: kind('Cross', 80, 80, 'General'),
  sticky: kind('Sticky note', 120, 110, 'General', 'Note'),
  actor: kind('Actor', 40, 80, 'General', 'Actor'),
  container: kind('Container', 240, 160, 'General', 'Container'),
  text: kind('Text', 100, 30, 'General', 'Text'),
  process: kind('Predefined process', 130, 60, 'Flowchart'),
  cylinder: kind('Database', 90, 90, 'Flowchart'),
  document: kind('Document', 120, 70, 'Flowchart'),
  note: kind('Note', 120, 80, 'Flowchart'),
  manualInput: kind('Manual input', 120, 60, 'Flowchart'),
  delay: kind('Delay', 110, 60, 'Flowchart'),
  entity: kind('Entity (table)', 180, 0, 'Entity relation', 'Entity'),
  weakEntity: kind('Weak entity', 130, 60, 'Entity relation', 'Weak entity'),
} as const satisfies Record<string, ShapeKindInfo>

export type ShapeKind = keyof typeof SHAPE_KINDS

export function isShapeKind(value: unknown): value is ShapeKind {
  return typeof value === 'string' && Object.hasOwn(SHAPE_KINDS, value)
}

export const SHAPE_KIND_LIST = Object.keys(SHAPE_KINDS) as ShapeKind[]

export const COLORS = ['default', 'blue', 'green', 'amber', 'rose', 'violet', 'slate'] as const
export type DiagramColor = (typeof COLORS)[number]

export const COLOR_LABELS: Record<DiagramColor, string> = {
  default: 'Default',
  blue: 'Blue',
  green: 'Green',
  amber: 'Amber',
  rose: 'Rose',
  violet: 'Violet',
  slate: 'Slate',
}

/** One entry of the palette: a kind with the text, size and colour it starts with. */
export interface PaletteItem {
  label: string
  kind: ShapeKind
  text?: string
  w?: number
  h?: number
  color?: DiagramColor
  /** Entities start with these fields. */
  fields?: { key: '' | 'PK' | 'FK'; name: string; type: string }[]
}

const general = (k: ShapeKind, extra: Partial<PaletteItem> = {}): PaletteItem => ({ label: SHAPE_KINDS[k].label, kind: k, ...extra })

export const PALETTE: readonly { group: ShapeGroup; items: readonly PaletteItem[] }[] = [
  {
    group: 'General',
    items: [
      general('rect'),
      general('rounded'),
      general('ellipse'),
      general('circle'),
      general('diamond'),
      general('triangle'),
      general('hexagon'),
      general('pentagon'),
      general('octagon'),
      general('parallelogram'),
      general('trapezoid'),
      general('cube'),
      general('arrow'),
      general('cross'),
      general('star'),
      general('cloud'),
      general('callout'),
      general('sticky', { color: 'amber' }),
      general('actor'),
      general('container'),
      general('text'),
    ],
  },
  {
    group: 'Flowchart',
    items: [
      { label: 'Start / end', kind: 'rounded', text: 'Start', w: 120, h: 50 },
      { label: 'Process', kind: 'rect', text: 'Process' },
      { label: 'Decision', kind: 'diamond', text: 'Decision?', w: 110, h: 90 },
      { label: 'Input / output', kind: 'parallelogram', text: 'Data' },
      { label: 'Predefined process', kind: 'process', text: 'Subroutine' },
      { label: 'Document', kind: 'document', text: 'Document' },
      { label: 'Database', kind: 'cylinder', text: 'Database' },
      { label: 'Manual input', kind: 'manualInput', text: 'Input' },
      { label: 'Delay', kind: 'delay', text: 'Wait' },
      { label: 'Note', kind: 'note', text: 'Note' },
      { label: 'Connector', kind: 'circle', text: 'A', w: 40, h: 40 },
    ],
  },
  {
    group: 'Entity relation',
    items: [
      { label: 'Entity (table)', kind: 'entity', text: 'Entity', fields: [{ key: 'PK', name: 'id', type: 'int' }] },
      { label: 'Entity (Chen)', kind: 'rect', text: 'Entity' },
      { label: 'Weak entity', kind: 'weakEntity' },
      { label: 'Relationship', kind: 'diamond', text: 'has', w: 110, h: 70 },
      { label: 'Attribute', kind: 'ellipse', text: 'attribute', w: 110, h: 50 },
    ],
  },
]

/** Palette entries whose label holds the query, any case; all of them for a blank query. */
export function searchPalette(query: string): { group: ShapeGroup; items: PaletteItem[] }[] {
  const q = query.trim().toLowerCase()
  return PALETTE.map(({ group, items }) => ({ group, items: items.filter((item) => !q || item.label.toLowerCase().includes(q)) })).filter(
    (section) => section.items.length > 0,
  )
}

// ---- end markers and cardinality ----

export const MARKERS = [
  'none', 'arrow', 'open', 'diamond', 'circle', 'one', 'many', 'zeroOne', 'oneMany', 'zeroMany',
  'dot', 'circleArrow', 'hollowDiamond', 'triangle',
] as const
export type Marker = (typeof MARKERS)[number]

export const MARKER_LABELS: Record<Marker, string> = {
  none: 'None',
  arrow: 'Arrow',
  open: 'Open arrow',
  diamond: 'Diamond',
  circle: 'Circle',
  one: 'One ( | )',
  many: "Many (crow's foot)",
  zeroOne: 'Zero or one',
  oneMany: 'One or many',
  zeroMany: 'Zero or many',
  dot: 'Filled dot',
  circleArrow: 'Circle + arrow',
  hollowDiamond: 'Hollow diamond',
  triangle: 'Hollow triangle',
}

export interface CardinalityPreset {
  label: string
  marker: Marker
  /** The text written beside the end; none clears it. */
  text?: string
}

export interface Notation {
  name: string
  hint: string
  presets: readonly CardinalityPreset[]
}

const preset = (label: string, marker: Marker, text?: string): CardinalityPreset => ({ label, marker, text })

export const NOTATIONS: readonly Notation[] = [
  {
    name: "Crow's foot (Information Engineering)",
    hint: "Bars, circles and the three-prong foot",
    presets: [
      preset('Exactly one', 'one'),
      preset('Zero or one', 'zeroOne'),
      preset('One or many', 'oneMany'),
      preset('Zero or many', 'zeroMany'),
      preset('Many', 'many'),
    ],
  },
  {
    name: 'Chen',
    hint: '1, N and M written on the line',
    presets: [preset('One (1)', 'none', '1'), preset('Many (N)', 'none', 'N'), preset('Many (M)', 'none', 'M')],
  },
  {
    name: 'UML multiplicity',
    hint: '1, 0..1, *, 1..*, 0..*',
    presets: [
      preset('Exactly one (1)', 'none', '1'),
      preset('Zero or one (0..1)', 'none', '0..1'),
      preset('Zero or many (0..*)', 'none', '0..*'),
      preset('One or many (1..*)', 'none', '1..*'),
      preset('Many (*)', 'none', '*'),
    ],
  },
  {
    name: 'Min–max (ISO / Merise)',
    hint: '(min,max) pairs',
    presets: ['(0,1)', '(1,1)', '(0,N)', '(1,N)'].map((text) => preset(text, 'none', text)),
  },
  {
    name: 'Bachman',
    hint: 'Arrowhead = many, circle = optional',
    presets: [
      preset('One', 'none'),
      preset('Many (arrow)', 'arrow'),
      preset('Optional one (circle)', 'circle'),
      preset('Optional many (circle + arrow)', 'circleArrow'),
    ],
  },
  {
    name: 'IDEF1X',
    hint: 'Dot = many; P / Z qualify it; diamond = optional',
    presets: [
      preset('Exactly one', 'none'),
      preset('Zero or more (dot)', 'dot'),
      preset('One or more (dot, P)', 'dot', 'P'),
      preset('Zero or one (dot, Z)', 'dot', 'Z'),
      preset('Optional parent (hollow diamond)', 'hollowDiamond'),
    ],
  },
  {
    name: 'Relationships & generalization',
    hint: 'Aggregation, composition, inheritance',
    presets: [
      preset('Aggregation (hollow diamond)', 'hollowDiamond'),
      preset('Composition (filled diamond)', 'diamond'),
      preset('Generalization (hollow triangle)', 'triangle'),
      preset('Directed (arrow)', 'arrow'),
      preset('Open arrow', 'open'),
    ],
  },
]

export interface RelationshipPair {
  label: string
  start: Marker
  end: Marker
}

export const RELATIONSHIP_PAIRS_TITLE = "Relationship type (crow's foot)"
export const RELATIONSHIP_PAIRS_NOTE = 'First end = where the connector starts. Pick any notation per end from the two controls.'

export const RELATIONSHIP_PAIRS: readonly RelationshipPair[] = [
  { label: 'One to one (1 : 1)', start: 'one', end: 'one' },
  { label: 'One to zero-or-one (1 : 0..1)', start: 'one', end: 'zeroOne' },
  { label: 'One to many (1 : 1..N)', start: 'one', end: 'oneMany' },
  { label: 'One to zero-or-many (1 : 0..N)', start: 'one', end: 'zeroMany' },
  { label: 'Many to one (N : 1)', start: 'oneMany', end: 'one' },
  { label: 'Many to many (M : N)', start: 'oneMany', end: 'oneMany' },
  { label: 'Optional many to many (0..M : 0..N)', start: 'zeroMany', end: 'zeroMany' },
]

/** The colours the pickers offer besides the theme's own. */
export const SWATCHES = [
  '#ffffff', '#f1f5f9', '#dbeafe', '#dcfce7', '#fef3c7', '#ffe4e6', '#ede9fe', '#cffafe',
  '#64748b', '#2563eb', '#16a34a', '#d97706', '#e11d48', '#7c3aed', '#0891b2', '#0f172a',
] as const
