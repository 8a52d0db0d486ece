import { describe, expect, it } from 'vitest'
import { GROUP_COLOURS, defaultSettings, newGroup, readGraphSettings, restoredDefaults, sliderText, SLIDERS } from './settings'

describe('graph settings', () => {
  it('missing or broken JSON gives the defaults of the mode', () => {
    for (const raw of [null, '', '{', '[]', '"x"', 'null']) {
      expect(readGraphSettings(raw, 'global')).toEqual(defaultSettings('global'))
      expect(readGraphSettings(raw, 'local')).toEqual(defaultSettings('local'))
    }
    expect(defaultSettings('local')).toMatchObject({ showTags: true, repelForce: 8, linkDistance: 80 })
    expect(defaultSettings('global')).toMatchObject({ showTags: false, repelForce: 10, linkDistance: 120 })
  })

  it('version 1 comes back with existingOnly on; local below 3 also with tags and subjects', () => {
    const v1 = JSON.stringify({ version: 1, existingOnly: false, showTags: false, showSubjects: false, nodeSize: 2 })
    expect(readGraphSettings(v1, 'global')).toMatchObject({ existingOnly: true, showTags: false, nodeSize: 2, version: 3 })
    expect(readGraphSettings(v1, 'local')).toMatchObject({ existingOnly: true, showTags: true, showSubjects: true, version: 3 })
    const v2 = JSON.stringify({ version: 2, existingOnly: false, showTags: false })
    expect(readGraphSettings(v2, 'global')).toMatchObject({ existingOnly: false, showTags: false })
    expect(readGraphSettings(v2, 'local')).toMatchObject({ existingOnly: false, showTags: true })
    const unversioned = JSON.stringify({ existingOnly: false })
    expect(readGraphSettings(unversioned, 'global').existingOnly).toBe(true)
    const v3 = JSON.stringify({ version: 3, existingOnly: false, showTags: false })
    expect(readGraphSettings(v3, 'local')).toMatchObject({ existingOnly: false, showTags: false })
  })

  it('merges open sections and groups; wrong types keep the default; numbers stay in range', () => {
    const stored = {
      version: 3,
      open: { groups: true, forces: 'yes' },
      groups: [{ query: '#exam', color: '#2a78d6' }, { query: 3, color: 'red' }, 'junk'],
      nodeSize: 99,
      depth: 2.6,
      linkDistance: 'far',
      search: 42,
      showArrows: true,
    }
    const s = readGraphSettings(JSON.stringify(stored), 'global')
    expect(s.open).toEqual({ filters: true, groups: true, display: false, forces: false })
    expect(s.groups).toEqual([
      { query: '#exam', color: '#2a78d6' },
      { query: '', color: GROUP_COLOURS[0] },
    ])
    expect(s).toMatchObject({ nodeSize: 5, depth: 3, linkDistance: 120, search: '', showArrows: true })
  })

  it('new groups take the colours in turn; restoring defaults keeps the open sections', () => {
    const groups = Array.from({ length: 9 }, () => ({ query: '', color: '' }))
    expect(newGroup(groups.slice(0, 0)).color).toBe('#2a78d6')
    expect(newGroup(groups.slice(0, 7)).color).toBe('#e34948')
    expect(newGroup(groups).color).toBe('#eb6834')
    const s = { ...defaultSettings('local'), nodeSize: 3, open: { filters: false, groups: true, display: true, forces: false } }
    expect(restoredDefaults('local', s)).toEqual({ ...defaultSettings('local'), open: s.open })
  })

  it('slider values show two decimals unless the step is whole', () => {
    expect(sliderText(SLIDERS.centerForce, 0.5)).toBe('0.50')
    expect(sliderText(SLIDERS.textFade, -1.2)).toBe('-1.20')
    expect(sliderText(SLIDERS.linkDistance, 120)).toBe('120')
  })
})
