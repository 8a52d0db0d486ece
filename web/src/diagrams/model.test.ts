import { describe, expect, test } from 'vitest'
import { blankDiagram, normalizeDiagram, parseDiagram, shapeHeight, writeDiagram } from './model'
import { entityToText, textToEntity } from './entityText'
import { autoTextColor, shapePaint } from './colors'

describe('reading a diagram', () => {
  test('block sizes: width 50 reads as 200, height 5000 is kept, x only when above 0 and at most 2000', () => {
    expect(normalizeDiagram({ width: 50, height: 5000 })).toMatchObject({ width: 200, height: 5000 })
    expect(normalizeDiagram({ width: 9000, height: 3 })).toMatchObject({ width: 4000, height: 120 })
    expect(normalizeDiagram({ x: -5 }).x).toBeUndefined()
    expect(normalizeDiagram({ x: 0 }).x).toBeUndefined()
    expect(normalizeDiagram({ x: 2500.4 }).x).toBe(2000)
    expect(normalizeDiagram({ grid: 'no' }).grid).toBe(true)
    expect(normalizeDiagram({ grid: false }).grid).toBe(false)
  })

  test('text that is not JSON, or JSON that is not an object, gives a blank diagram', () => {
    for (const text of ['{nope', '', '[1,2]', 'null', '"text"']) expect(parseDiagram(text)).toEqual(blankDiagram())
  })

  test('a connector whose shape is missing disappears; a missing or repeated id gets a fresh one', () => {
    const d = normalizeDiagram({
      nodes: [{ id: 'a' }, { id: 'a' }, {}],
      edges: [{ from: 'a', to: 'gone' }, { id: 'x', from: 'a', to: 'n1' }, { id: 'x', from: 'n1', to: 'a' }, { from: 'a', to: 'n1' }],
    })
    expect(d.nodes.map((s) => s.id)).toEqual(['a', 'n1', 'n2'])
    expect(d.edges.map((e) => e.id)).toEqual(['x', 'e1', 'e2'])
  })

  test('shapes: unknown kinds are rectangles, bad numbers take defaults, style keeps only valid fields', () => {
    const [shape] = normalizeDiagram({
      nodes: [
        {
          id: 's',
          kind: 'spaceship',
          x: 'left',
          y: null,
          w: 4,
          h: Infinity,
          color: 'pink',
          rot: 725.26,
          locked: 'yes',
          style: { fill: 'red', stroke: '#abc', strokeWidth: 13, fontSize: 72, bold: 1, align: 'left', opacity: 0.05, dash: 'dotted' },
        },
      ],
    }).nodes
    expect(shape).toEqual({ id: 's', kind: 'rect', x: 20, y: 20, w: 10, h: 60, text: '', color: 'default', rot: 5.3, style: { stroke: '#abc', fontSize: 72, align: 'left', dash: 'dotted' } })
    expect(normalizeDiagram({ nodes: [{ style: { fill: 'url(javascript:x)' } }] }).nodes[0].style).toBeUndefined()
  })

  test('an entity is 28 + 22 per field (at least one) + 6 tall, and is written without h', () => {
    const d = normalizeDiagram({
      nodes: [
        { id: 'e0', kind: 'entity', h: 999, fields: [] },
        { id: 'e3', kind: 'entity', fields: [{ name: 'id', key: 'pk' }, { name: 'a', type: 'int', key: 'FK' }, 'junk', { name: 'b' }] },
      ],
    })
    expect(d.nodes.map(shapeHeight)).toEqual([56, 100])
    expect(d.nodes[1].fields).toEqual([
      { name: 'id', type: '', key: '' },
      { name: 'a', type: 'int', key: 'FK' },
      { name: 'b', type: '', key: '' },
    ])
    expect(writeDiagram(d)).not.toContain('"h"')
  })

  test('connectors: defaults, texts trimmed to 12 characters, bad markers and colours dropped', () => {
    const d = normalizeDiagram({
      nodes: [{ id: 'a' }, { id: 'b' }],
      edges: [{ id: 'c', from: 'a', to: 'b', start: 'bogus', end: 'zeroMany', route: 'zigzag', fromPort: 'x', toPort: 'n', startText: '   1234567890123456 ', stroke: 'blue', strokeWidth: 0.2, bend: 'x' }],
    })
    expect(d.edges[0]).toEqual({ id: 'c', from: 'a', to: 'b', start: 'none', end: 'zeroMany', route: 'straight', dashed: false, label: '', toPort: 'n', startText: '123456789012' })
  })
})

describe('writing a diagram', () => {
  test('settings and "nodes":[ first, one shape per line, "],"edges":[", one connector per line, "]}"; reads back equal', () => {
    const d = normalizeDiagram({
      width: 640.6,
      height: 300.2,
      x: 12.7,
      nodes: [{ id: 'a', kind: 'rect' }, { id: 'b', kind: 'entity', fields: [{ name: 'id', type: 'int', key: 'PK' }] }],
      edges: [{ id: 'e', from: 'a', to: 'b', label: 'has' }],
    })
    const text = writeDiagram(d)
    const lines = text.split('\n')
    expect(lines[0]).toBe('{"v":2,"width":641,"height":300,"x":13,"grid":true,"nodes":[')
    expect(lines[1]).toMatch(/^\{"id":"a".*\},$/)
    expect(lines[2]).toMatch(/^\{"id":"b".*\}$/)
    expect(lines[3]).toBe('],"edges":[')
    expect(lines[4]).toMatch(/^\{"id":"e"/)
    expect(lines[5]).toBe(']}')
    expect(parseDiagram(text)).toEqual({ ...d, width: 641, height: 300, x: 13 })
    // Shapes built by the editor in any key order are written in the same order as read ones.
    const built = { ...d, nodes: [{ color: 'blue' as const, text: 'T', h: 30, w: 40, y: 2, x: 1, kind: 'rect' as const, id: 'z', style: { bold: true as const, fill: '#fff' } }], edges: [] }
    expect(writeDiagram(built).split('\n')[1]).toBe('{"id":"z","kind":"rect","x":1,"y":2,"w":40,"h":30,"text":"T","color":"blue","style":{"fill":"#fff","bold":true}}')
    expect(writeDiagram(blankDiagram())).toBe('{"v":2,"width":600,"height":420,"grid":true,"nodes":[\n],"edges":[\n]}')
  })
})

describe('entity text', () => {
  test('shown as title and "PK name: type" lines; read back with any-case keys and the first colon', () => {
    const shape = { text: 'Order', fields: [{ key: 'PK' as const, name: 'id', type: 'int' }, { key: '' as const, name: 'note', type: '' }] }
    expect(entityToText(shape)).toBe('Order\nPK id: int\nnote')
    expect(textToEntity('  Order \nfk customer_id : int\nplaced_at: time: utc\n\npkg\nPk')).toEqual({
      text: 'Order',
      fields: [
        { key: 'FK', name: 'customer_id', type: 'int' },
        { key: '', name: 'placed_at', type: 'time: utc' },
        { key: '', name: 'pkg', type: '' },
        { key: 'PK', name: '', type: '' },
      ],
    })
  })
})

describe('colours', () => {
  test('a custom fill without a text colour gets dark text when light, light text when dark', () => {
    expect(autoTextColor('#ffffff')).toBe('#1e293b')
    expect(autoTextColor('#fef3c7')).toBe('#1e293b')
    expect(autoTextColor('#0f172a')).toBe('#f8fafc')
    expect(autoTextColor('rgb(37 99 235)')).toBe('#f8fafc')
    expect(autoTextColor('transparent')).toBeNull()
    expect(shapePaint({ kind: 'rect', color: 'blue', style: { fill: '#2563eb' } }).text).toBe('#f8fafc')
    expect(shapePaint({ kind: 'rect', color: 'blue', style: { fill: '#2563eb', textColor: '#000' } }).text).toBe('#000')
    expect(shapePaint({ kind: 'rect', color: 'blue' })).toEqual({ fill: 'var(--dg-fill-blue)', stroke: 'var(--dg-line-blue)', text: 'var(--dg-ink)' })
  })
})
