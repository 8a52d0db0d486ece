import { describe, expect, test } from 'vitest'
import { PALETTE } from './catalogue'
import {
  addConnectedCopy,
  addShape,
  align,
  copySelection,
  deleteSelection,
  distribute,
  group,
  moveShapes,
  pasteClip,
  resizedBox,
  rotateShapes,
  selectInBox,
  setEnd,
  swapEnds,
  reverseConnectors,
  toggleLock,
  withGroups,
} from './edit'
import { emptyHistory, record, redo, undo } from './history'
import { normalizeDiagram, type Diagram } from './model'

const sample = (): Diagram =>
  normalizeDiagram({
    grid: false,
    nodes: [
      { id: 'a', x: 0, y: 0, w: 100, h: 50, group: 'g1' },
      { id: 'b', x: 200, y: 0, w: 100, h: 50, group: 'g1' },
      { id: 'locked', x: 0, y: 200, w: 100, h: 50, locked: true },
    ],
    edges: [
      { id: 'ab', from: 'a', to: 'b', route: 'elbow', fromPort: 'e', toPort: 'w', bend: 150 },
      { id: 'al', from: 'a', to: 'locked' },
    ],
  })

describe('deleting', () => {
  test('a deleted shape takes its connectors; a locked shape survives', () => {
    const d = deleteSelection(sample(), { shapes: ['a', 'locked'], edges: [] })
    expect(d.nodes.map((s) => s.id)).toEqual(['b', 'locked'])
    expect(d.edges).toEqual([])
    const onlyEdge = deleteSelection(sample(), { shapes: [], edges: ['al'] })
    expect(onlyEdge.edges.map((e) => e.id)).toEqual(['ab'])
  })
})

describe('copying and pasting', () => {
  test('pasting twice puts the copies 20 and 40 units from the originals, with new ids and a new group', () => {
    const d0 = sample()
    const clip = copySelection(d0, { shapes: ['a', 'b'], edges: [] })!
    expect(clip.edges.map((e) => e.id)).toEqual(['ab'])
    const first = pasteClip(d0, clip, { x: 20, y: 20 })
    const second = pasteClip(first.diagram, clip, { x: 40, y: 40 })
    const copies = second.diagram.nodes.slice(3)
    expect(copies.map((s) => [s.id, s.x, s.y, s.group])).toEqual([
      ['n1', 20, 20, 'g2'],
      ['n2', 220, 20, 'g2'],
      ['n3', 40, 40, 'g3'],
      ['n4', 240, 40, 'g3'],
    ])
    const pastedEdge = second.diagram.edges.find((e) => e.from === 'n3')!
    expect([pastedEdge.to, pastedEdge.bend]).toEqual(['n4', 190])
    expect(second.selection).toEqual({ shapes: ['n3', 'n4'], edges: [pastedEdge.id] })
    // The clip itself is untouched, so a third paste starts from the originals again.
    expect(clip.nodes[0]).toMatchObject({ id: 'a', x: 0, group: 'g1' })
  })
})

describe('adding', () => {
  const rect = PALETTE[0].items[0]

  test('a click adds at the centre, stepping 20 down and right while another centre is within 6 units', () => {
    let d = normalizeDiagram({ grid: false })
    const ids: string[] = []
    for (let i = 0; i < 3; i++) {
      const added = addShape(d, rect, { x: 300, y: 200 }, true)
      d = added.diagram
      ids.push(added.id)
    }
    expect(d.nodes.map((s) => [s.x, s.y])).toEqual([
      [240, 170],
      [260, 190],
      [280, 210],
    ])
  })

  test('a connected copy lies 60 beyond the side, keeps the style, and is joined port to port', () => {
    const d0 = normalizeDiagram({ nodes: [{ id: 's', kind: 'entity', x: 0, y: 0, w: 180, text: 'User', color: 'blue', style: { bold: true }, fields: [{ name: 'x' }, { name: 'y' }] }] })
    const { diagram, id } = addConnectedCopy(d0, 's', 'e', 'elbow')!
    expect(diagram.nodes[1]).toEqual({ id, kind: 'entity', x: 240, y: 0, w: 180, text: 'Entity', color: 'blue', style: { bold: true }, fields: [{ key: 'PK', name: 'id', type: 'int' }] })
    expect(diagram.edges[0]).toMatchObject({ from: 's', to: id, fromPort: 'e', toPort: 'w', route: 'elbow' })
    const below = addConnectedCopy(d0, 's', 's', 'straight')!.diagram.nodes[1]
    expect([below.x, below.y]).toEqual([0, 28 + 2 * 22 + 6 + 60])
  })
})

describe('moving, turning and arranging', () => {
  test('moving a container takes the unlocked shapes wholly inside it; an elbow between moved shapes keeps its bend', () => {
    const d = normalizeDiagram({
      grid: false,
      nodes: [
        { id: 'box', kind: 'container', x: 0, y: 0, w: 300, h: 200 },
        { id: 'in', x: 10, y: 40, w: 50, h: 50 },
        { id: 'pinned', x: 100, y: 40, w: 50, h: 50, locked: true },
        { id: 'half', x: 280, y: 40, w: 50, h: 50 },
      ],
      edges: [{ from: 'box', to: 'in', route: 'elbow', fromPort: 'e', toPort: 'w', bend: 30 }],
    })
    const moved = moveShapes(d, ['box'], 10, 5)
    expect(moved.nodes.map((s) => [s.id, s.x, s.y])).toEqual([
      ['box', 10, 5],
      ['in', 20, 45],
      ['pinned', 100, 40],
      ['half', 280, 40],
    ])
    expect(moved.edges[0].bend).toBe(40)
    expect(moveShapes(d, ['pinned'], 10, 10)).toBe(d)
  })

  test('turning: one shape about its centre, several about the selection centre; locked shapes stay', () => {
    const one = rotateShapes(sample(), ['a'], 90).nodes[0]
    expect([one.x, one.y, one.rot]).toEqual([0, 0, 90])
    const two = rotateShapes(sample(), ['a', 'b', 'locked'], 90)
    // Selection (a, b) spans 0..300 × 0..50, centre (150, 25); a's centre (50, 25) goes to (150, -75).
    expect([two.nodes[0].x, two.nodes[0].y, two.nodes[0].rot]).toEqual([100, -100, 90])
    expect(two.nodes[2]).toEqual(sample().nodes[2])
    expect(rotateShapes(sample(), ['a'], -90).nodes[0].rot).toBe(270)
    expect(rotateShapes(rotateShapes(sample(), ['a'], 90), ['a'], 270).nodes[0].rot).toBeUndefined()
  })

  test('align and distribute move the unlocked shapes to the selection bounds and equal gaps', () => {
    const d = normalizeDiagram({
      grid: false,
      nodes: [
        { id: 'p', x: 0, y: 0, w: 50, h: 20 },
        { id: 'q', x: 70, y: 40, w: 10, h: 20 },
        { id: 'r', x: 200, y: 10, w: 100, h: 20 },
      ],
    })
    expect(align(d, ['p', 'q', 'r'], 'right').nodes.map((s) => s.x)).toEqual([250, 290, 200])
    expect(align(d, ['p', 'q', 'r'], 'middle').nodes.map((s) => s.y)).toEqual([20, 20, 20])
    // Span 0..300 holds 160 units of shapes: two gaps of 70.
    expect(distribute(d, ['r', 'q', 'p'], 'x').nodes.map((s) => s.x)).toEqual([0, 120, 200])
    expect(distribute(d, ['p', 'q'], 'x')).toBe(d)
  })

  test('resizing a turned shape keeps the opposite corner in place; sizes stop at 10', () => {
    const s = normalizeDiagram({ nodes: [{ id: 's', x: 0, y: 0, w: 100, h: 50, rot: 90 }] }).nodes[0]
    // Turned 90° about (50, 25): the local bottom-right corner is on screen at (25, 75).
    const box = resizedBox(s, 'se', { x: 5, y: 95 }, false)
    expect(box.w).toBeCloseTo(120)
    expect(box.h).toBeCloseTo(70)
    // The local top-left corner, on screen at (75, -25), stays put.
    const cx = box.x + box.w / 2
    const cy = box.y + box.h / 2
    expect(cx + (box.h / 2)).toBeCloseTo(75)
    expect(cy - box.w / 2).toBeCloseTo(-25)
    const tiny = resizedBox({ ...s, rot: undefined }, 'nw', { x: 500, y: 500 }, true)
    expect([tiny.w, tiny.h]).toEqual([10, 10])
  })
})

describe('groups, locks and connector ends', () => {
  test('a grouped shape brings its group along; grouping makes a new group id; lock toggles', () => {
    expect(withGroups(sample(), ['b'])).toEqual(['a', 'b'])
    expect(group(sample(), ['a', 'locked']).nodes.map((s) => s.group)).toEqual(['g2', 'g1', 'g2'])
    expect(toggleLock(sample(), ['a', 'locked']).nodes.map((s) => !!s.locked)).toEqual([true, false, true])
    expect(toggleLock(sample(), ['locked']).nodes[2].locked).toBeUndefined()
  })

  test('presets set marker and text; swapping and reversing trade ends', () => {
    let d = setEnd(sample(), ['ab'], 'start', 'none', ' 0..* ')
    d = setEnd(d, ['ab'], 'end', 'zeroMany')
    expect(d.edges[0]).toMatchObject({ start: 'none', startText: '0..*', end: 'zeroMany' })
    expect(d.edges[0].endText).toBeUndefined()
    expect(swapEnds(d, ['ab']).edges[0]).toMatchObject({ start: 'zeroMany', end: 'none', endText: '0..*' })
    expect(reverseConnectors(d, ['ab']).edges[0]).toMatchObject({ from: 'b', to: 'a', fromPort: 'w', toPort: 'e', start: 'none' })
  })
})

describe('selecting with a rectangle', () => {
  test('shapes touching it, a container only wholly inside, an actor with its name, and touched connectors', () => {
    const d = normalizeDiagram({
      nodes: [
        { id: 'box', kind: 'container', x: 0, y: 0, w: 200, h: 100 },
        { id: 'inside', x: 20, y: 20, w: 40, h: 20 },
        { id: 'actor', kind: 'actor', x: 300, y: 0, w: 40, h: 80 },
        { id: 'far', x: 600, y: 0, w: 40, h: 40 },
      ],
      edges: [{ id: 'line', from: 'inside', to: 'far', fromPort: 'e', toPort: 'w' }],
    })
    expect(selectInBox(d, { x: 10, y: 10, w: 60, h: 15 })).toEqual({ shapes: ['inside'], edges: [] })
    expect(selectInBox(d, { x: -5, y: -5, w: 210, h: 110 })).toEqual({ shapes: ['box', 'inside'], edges: ['line'] })
    // Below the actor's figure, where its name is written.
    expect(selectInBox(d, { x: 290, y: 90, w: 60, h: 10 }).shapes).toEqual(['actor'])
    expect(selectInBox(d, { x: 400, y: 15, w: 10, h: 20 })).toEqual({ shapes: [], edges: ['line'] })
  })
})

describe('history', () => {
  test('changes of one kind within 800 ms are one step; 150 steps at most; a new change clears redo', () => {
    let h = emptyHistory<number>()
    h = record(h, 0, 'nudge', 1000)
    h = record(h, 1, 'nudge', 1500)
    h = record(h, 2, 'nudge', 2200)
    h = record(h, 3, 'nudge', 3100)
    expect(h.past).toEqual([0, 3])
    h = record(h, 4, null, 3200)
    h = record(h, 5, null, 3300)
    expect(h.past).toEqual([0, 3, 4, 5])
    const back = undo(h, 6)!
    expect(back.state).toBe(5)
    expect(redo(back.history, 5)!.state).toBe(6)
    expect(record(back.history, 5, null, 4000).future).toEqual([])
    let long = emptyHistory<number>()
    for (let i = 0; i < 200; i++) long = record(long, i, null, i * 1000)
    expect(long.past).toHaveLength(150)
    expect(long.past[0]).toBe(50)
  })
})
