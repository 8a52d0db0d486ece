// The graph settings of the global and the local graph: defaults, reading the stored JSON
// (with the upgrades of older versions), the slider ranges and the group colours.

export type GraphMode = 'global' | 'local'

export interface GraphGroup {
  query: string
  color: string
}

export type SectionName = 'filters' | 'groups' | 'display' | 'forces'

export interface GraphSettings {
  search: string
  showTags: boolean
  showSubjects: boolean
  showAttachments: boolean
  existingOnly: boolean
  showOrphans: boolean
  groups: GraphGroup[]
  showArrows: boolean
  textFade: number
  nodeSize: number
  linkThickness: number
  centerForce: number
  repelForce: number
  linkForce: number
  linkDistance: number
  depth: number
  incoming: boolean
  outgoing: boolean
  neighborLinks: boolean
  open: Record<SectionName, boolean>
  version: number
}

export const SETTINGS_VERSION = 3

export function defaultSettings(mode: GraphMode): GraphSettings {
  const local = mode === 'local'
  return {
    search: '',
    showTags: local,
    showSubjects: local,
    showAttachments: false,
    existingOnly: true,
    showOrphans: true,
    groups: [],
    showArrows: false,
    textFade: 0,
    nodeSize: 1,
    linkThickness: 1,
    centerForce: 0.5,
    repelForce: local ? 8 : 10,
    linkForce: 1,
    linkDistance: local ? 80 : 120,
    depth: 1,
    incoming: true,
    outgoing: true,
    neighborLinks: true,
    open: { filters: true, groups: false, display: false, forces: false },
    version: SETTINGS_VERSION,
  }
}

export type NumberSetting = 'textFade' | 'nodeSize' | 'linkThickness' | 'centerForce' | 'repelForce' | 'linkForce' | 'linkDistance' | 'depth'

export interface SliderSpec {
  key: NumberSetting
  label: string
  min: number
  max: number
  step: number
}

export const SLIDERS: Record<NumberSetting, SliderSpec> = {
  depth: { key: 'depth', label: 'Depth', min: 1, max: 5, step: 1 },
  textFade: { key: 'textFade', label: 'Text fade threshold', min: -3, max: 3, step: 0.1 },
  nodeSize: { key: 'nodeSize', label: 'Node size', min: 0.1, max: 5, step: 0.1 },
  linkThickness: { key: 'linkThickness', label: 'Link thickness', min: 0.1, max: 5, step: 0.1 },
  centerForce: { key: 'centerForce', label: 'Center force', min: 0, max: 1, step: 0.01 },
  repelForce: { key: 'repelForce', label: 'Repel force', min: 0, max: 20, step: 0.1 },
  linkForce: { key: 'linkForce', label: 'Link force', min: 0, max: 1, step: 0.01 },
  linkDistance: { key: 'linkDistance', label: 'Link distance', min: 30, max: 500, step: 1 },
}

/** A slider's value as shown beside it: two decimals unless the step is whole. */
export function sliderText(spec: SliderSpec, value: number): string {
  return Number.isInteger(spec.step) ? String(Math.round(value)) : value.toFixed(2)
}

export const GROUP_COLOURS = ['#2a78d6', '#eb6834', '#1baf7a', '#eda100', '#e87ba4', '#008300', '#6250d6', '#e34948']

/** A new group takes the next colour in turn. */
export function newGroup(groups: readonly GraphGroup[]): GraphGroup {
  return { query: '', color: GROUP_COLOURS[groups.length % GROUP_COLOURS.length] }
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value)

function readGroups(value: unknown, fallback: GraphGroup[]): GraphGroup[] {
  if (!Array.isArray(value)) return fallback
  return value
    .filter(isRecord)
    .map((g) => ({
      query: typeof g.query === 'string' ? g.query : '',
      color: typeof g.color === 'string' && /^#[0-9a-f]{6}$/i.test(g.color) ? g.color : GROUP_COLOURS[0],
    }))
}

/**
 * The stored settings over the defaults of the mode. A value of the wrong type is left at its
 * default and numbers are kept inside their ranges, so a hand-edited store cannot break the
 * layout. Stored versions below 2 turn existingOnly on; local settings below 3 turn tags and
 * subjects on. Missing or unparsable JSON gives the defaults.
 */
export function readGraphSettings(raw: string | null, mode: GraphMode): GraphSettings {
  const settings = defaultSettings(mode)
  if (!raw) return settings
  let stored: unknown
  try {
    stored = JSON.parse(raw)
  } catch {
    return settings
  }
  if (!isRecord(stored)) return settings

  const target = settings as unknown as Record<string, unknown>
  for (const [key, fallback] of Object.entries(settings)) {
    const value = stored[key]
    if (key === 'open' || key === 'groups' || key === 'version' || value === undefined) continue
    if (typeof fallback === 'number') {
      if (typeof value === 'number' && Number.isFinite(value)) {
        const spec = SLIDERS[key as NumberSetting]
        target[key] = spec ? Math.min(spec.max, Math.max(spec.min, value)) : value
      }
    } else if (typeof value === typeof fallback) {
      target[key] = value
    }
  }
  if (isRecord(stored.open)) {
    for (const name of Object.keys(settings.open) as SectionName[]) {
      if (typeof stored.open[name] === 'boolean') settings.open[name] = stored.open[name]
    }
  }
  settings.groups = readGroups(stored.groups, settings.groups)
  settings.depth = Math.round(settings.depth)

  const version = typeof stored.version === 'number' ? stored.version : 0
  if (version < 2) settings.existingOnly = true
  if (mode === 'local' && version < 3) {
    settings.showTags = true
    settings.showSubjects = true
  }
  settings.version = SETTINGS_VERSION
  return settings
}

/** "Restore default settings": the defaults of the mode, keeping which sections are open. */
export function restoredDefaults(mode: GraphMode, current: GraphSettings): GraphSettings {
  return { ...defaultSettings(mode), open: { ...current.open } }
}

/** The settings that change which nodes and links the graph has (the others only change how it looks or moves). */
export function shapeKey(s: GraphSettings, mode: GraphMode): string {
  const common = [s.search, s.showTags, s.showSubjects, s.showAttachments, s.existingOnly, s.groups.map((g) => [g.query, g.color])]
  return JSON.stringify(mode === 'global' ? [...common, s.showOrphans] : [...common, s.depth, s.incoming, s.outgoing, s.neighborLinks])
}
