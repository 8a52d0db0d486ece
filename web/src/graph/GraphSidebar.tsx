// The settings sidebar of the full-window graph: filters, groups, display and forces.

import { CloseButton } from '../shell/Modal'
import { Section, Slider, Switch } from './controls'
import { SLIDERS, newGroup, type GraphGroup, type GraphMode, type GraphSettings, type SectionName } from './settings'
import type { TimelineState } from './useTimeline'

export interface GraphSidebarProps {
  mode: GraphMode
  settings: GraphSettings
  onChange: (patch: Partial<GraphSettings>) => void
  timeline: TimelineState | null
  onTimeline: () => void
  onRearrange: () => void
  onRestoreDefaults: () => void
  onClose: () => void
}

const iconButton =
  'flex h-7 w-7 items-center justify-center rounded-md text-slate-600 hover:bg-slate-200 dark:text-slate-300 dark:hover:bg-slate-800'
const textButton =
  'rounded-md border border-slate-300 px-2.5 py-1 text-sm hover:bg-slate-100 dark:border-slate-600 dark:hover:bg-slate-800'

function timelineTitle(timeline: TimelineState | null): string {
  if (timeline === null) return 'Play the timeline: pages appear in the order they were created (Space)'
  return timeline.playing ? 'Pause the timeline (Space)' : 'Resume the timeline (Space)'
}

export function GraphSidebar({ mode, settings, onChange, timeline, onTimeline, onRearrange, onRestoreDefaults, onClose }: GraphSidebarProps) {
  const section = (name: SectionName) => ({
    open: settings.open[name],
    onToggle: (open: boolean) => onChange({ open: { ...settings.open, [name]: open } }),
  })
  const setGroup = (index: number, patch: Partial<GraphGroup>) =>
    onChange({ groups: settings.groups.map((g, i) => (i === index ? { ...g, ...patch } : g)) })
  const slider = (key: keyof typeof SLIDERS) => (
    <Slider spec={SLIDERS[key]} value={settings[key]} onChange={(value) => onChange({ [key]: value })} />
  )
  const switchFor = (label: string, key: 'showTags' | 'showSubjects' | 'showAttachments' | 'existingOnly' | 'showOrphans' | 'incoming' | 'outgoing' | 'neighborLinks' | 'showArrows') => (
    <Switch label={label} checked={settings[key]} onChange={(on) => onChange({ [key]: on })} />
  )

  return (
    <aside
      className="flex w-72 shrink-0 flex-col overflow-y-auto border-l border-slate-200 bg-slate-50 px-3 pb-4 dark:border-slate-800 dark:bg-slate-900"
      aria-label="Graph settings"
      data-testid="graph-settings"
    >
      <div className="sticky top-0 z-10 flex items-center gap-1 bg-slate-50 py-2 dark:bg-slate-900">
        <span className="flex-1 text-sm font-semibold">Settings</span>
        <button type="button" className={iconButton} title={timelineTitle(timeline)} aria-label={timelineTitle(timeline)} onClick={onTimeline}>
          {timeline?.playing ? '❚❚' : '▶'}
        </button>
        <button type="button" className={iconButton} title="Restore default settings" aria-label="Restore default settings" onClick={onRestoreDefaults}>
          ↺
        </button>
        <CloseButton label="Close settings" onClick={onClose} />
      </div>

      <Section title="Filters" {...section('filters')}>
        <input
          type="search"
          value={settings.search}
          onChange={(event) => onChange({ search: event.target.value })}
          placeholder="Search files…  (text #tag $subject)"
          aria-label="Search files"
          className="mb-2 w-full rounded-md border border-slate-300 bg-white px-2 py-1 text-sm outline-none focus:ring-2 focus:ring-accent-300 dark:border-slate-600 dark:bg-slate-950"
        />
        {mode === 'local' && (
          <>
            {slider('depth')}
            {switchFor('Incoming links', 'incoming')}
            {switchFor('Outgoing links', 'outgoing')}
            {switchFor('Neighbor links', 'neighborLinks')}
          </>
        )}
        {switchFor('Tags', 'showTags')}
        {switchFor('Subjects', 'showSubjects')}
        {switchFor('Attachments', 'showAttachments')}
        {switchFor('Existing files only', 'existingOnly')}
        {mode === 'global' && switchFor('Orphans', 'showOrphans')}
      </Section>

      <Section title="Groups" {...section('groups')}>
        {settings.groups.map((group, i) => (
          <div key={i} className="mb-1.5 flex items-center gap-1.5" data-testid="graph-group">
            <input
              type="color"
              value={group.color}
              onChange={(event) => setGroup(i, { color: event.target.value })}
              aria-label="Group colour"
              title="Group colour"
              className="h-7 w-7 shrink-0 cursor-pointer rounded border border-slate-300 bg-transparent p-0.5 dark:border-slate-600"
            />
            <input
              type="text"
              value={group.query}
              onChange={(event) => setGroup(i, { query: event.target.value })}
              placeholder="text #tag $subject"
              aria-label="Group query"
              className="min-w-0 flex-1 rounded-md border border-slate-300 bg-white px-2 py-1 text-sm outline-none focus:ring-2 focus:ring-accent-300 dark:border-slate-600 dark:bg-slate-950"
            />
            <button
              type="button"
              onClick={() => onChange({ groups: settings.groups.filter((_, j) => j !== i) })}
              title="Remove group"
              aria-label="Remove group"
              className={iconButton}
            >
              ✕
            </button>
          </div>
        ))}
        <button type="button" className={`${textButton} mt-1`} onClick={() => onChange({ groups: [...settings.groups, newGroup(settings.groups)] })}>
          New group
        </button>
      </Section>

      <Section title="Display" {...section('display')}>
        {switchFor('Arrows', 'showArrows')}
        {slider('textFade')}
        {slider('nodeSize')}
        {slider('linkThickness')}
        <div className="mt-2 flex gap-2">
          <button type="button" className={textButton} title="Pages appear one by one in the order they were created (Space)" onClick={onTimeline}>
            ▶ Play timeline
          </button>
          <button type="button" className={textButton} title="Lay the graph out again from scratch" onClick={onRearrange}>
            Re-arrange
          </button>
        </div>
      </Section>

      <Section title="Forces" {...section('forces')}>
        {slider('centerForce')}
        {slider('repelForce')}
        {slider('linkForce')}
        {slider('linkDistance')}
      </Section>
    </aside>
  )
}
