// Ready-made drawings: the templates of the full-screen editor and the diagrams the page
// inserts (a blank one and the entity-relationship starter).

import type { Clip } from './edit'
import {
  blankDiagram,
  normalizeDiagram,
  type Diagram,
  type DiagramColor,
  type DiagramConnector,
  type DiagramField,
  type DiagramShape,
  type Port,
  type Route,
  type ShapeKind,
} from './model'

const shape = (id: string, kind: ShapeKind, text: string, x: number, y: number, w: number, h: number, color: DiagramColor = 'default'): DiagramShape => ({
  id,
  kind,
  x,
  y,
  w,
  h,
  text,
  color,
})

const entity = (id: string, text: string, color: DiagramColor, x: number, y: number, fields: [DiagramField['key'], string, string][]): DiagramShape => ({
  id,
  kind: 'entity',
  x,
  y,
  w: 190,
  text,
  color,
  fields: fields.map(([key, name, type]) => ({ key, name, type })),
})

const link = (
  id: string,
  from: string,
  to: string,
  route: Route = 'straight',
  extra: { label?: string; fromPort?: Port; toPort?: Port; start?: DiagramConnector['start']; end?: DiagramConnector['end'] } = {},
): DiagramConnector => {
  const edge: DiagramConnector = { id, from, to, start: extra.start ?? 'none', end: extra.end ?? 'arrow', route, dashed: false, label: extra.label ?? '' }
  if (extra.fromPort) edge.fromPort = extra.fromPort
  if (extra.toPort) edge.toPort = extra.toPort
  return edge
}

function flowchart(): Clip {
  return {
    nodes: [
      shape('start', 'rounded', 'Start', 40, 0, 120, 50, 'green'),
      shape('work', 'rect', 'Do the work', 40, 100, 120, 60),
      shape('done', 'diamond', 'Done?', 45, 210, 110, 90, 'amber'),
      shape('fix', 'rect', 'Fix issues', 240, 225, 120, 60, 'rose'),
      shape('end', 'rounded', 'End', 40, 360, 120, 50, 'blue'),
    ],
    edges: [
      link('e1', 'start', 'work'),
      link('e2', 'work', 'done'),
      link('e3', 'done', 'end', 'straight', { label: 'Yes' }),
      link('e4', 'done', 'fix', 'elbow', { label: 'No', fromPort: 'e', toPort: 'w' }),
      link('e5', 'fix', 'work', 'elbow', { fromPort: 'n', toPort: 'e' }),
    ],
  }
}

function orgChart(): Clip {
  const leads = ['Engineering', 'Design', 'Operations']
  const nodes = [shape('director', 'rounded', 'Director', 300, 0, 160, 50, 'blue')]
  const edges: DiagramConnector[] = []
  leads.forEach((name, i) => {
    const id = `lead${i + 1}`
    nodes.push(shape(id, 'rounded', name, 50 + i * 260, 110, 140, 50))
    edges.push(link(`e${id}`, 'director', id, 'elbow', { fromPort: 's', toPort: 'n' }))
    for (let t = 0; t < 2; t++) {
      const number = i * 2 + t + 1
      const team = `team${number}`
      nodes.push(shape(team, 'rounded', `Team ${number}`, i * 260 + t * 130, 220, 110, 50, 'slate'))
      edges.push(link(`e${team}`, id, team, 'elbow', { fromPort: 's', toPort: 'n' }))
    }
  })
  return { nodes, edges }
}

function mindMap(): Clip {
  const colors: DiagramColor[] = ['green', 'amber', 'violet', 'rose', 'default']
  const places: [number, number][] = [
    [470, 60],
    [510, 175],
    [470, 290],
    [20, 90],
    [20, 260],
  ]
  const nodes = [shape('main', 'ellipse', 'Main idea', 240, 150, 150, 90, 'blue')]
  const edges: DiagramConnector[] = []
  places.forEach(([x, y], i) => {
    const id = `topic${i + 1}`
    nodes.push(shape(id, 'rounded', `Topic ${i + 1}`, x, y, 120, 50, colors[i]))
    edges.push(link(`e${id}`, 'main', id, 'curved', { end: 'none' }))
  })
  return { nodes, edges }
}

function processSteps(): Clip {
  const steps: [string, DiagramColor][] = [
    ['Plan', 'blue'],
    ['Build', 'green'],
    ['Test', 'amber'],
    ['Ship', 'violet'],
  ]
  return { nodes: steps.map(([text, color], i) => shape(`step${i + 1}`, 'arrow', text, i * 150, 0, 130, 70, color)), edges: [] }
}

function entityRelationship(): Clip {
  return {
    nodes: [
      entity('customer', 'Customer', 'blue', 40, 40, [['PK', 'id', 'int'], ['', 'name', 'text'], ['', 'email', 'text']]),
      entity('order', 'Order', 'green', 340, 40, [['PK', 'id', 'int'], ['FK', 'customer_id', 'int'], ['', 'placed_at', 'date']]),
      entity('orderitem', 'OrderItem', 'amber', 340, 210, [['PK', 'id', 'int'], ['FK', 'order_id', 'int'], ['', 'quantity', 'int']]),
    ],
    edges: [
      link('places', 'customer', 'order', 'elbow', { label: 'places', fromPort: 'e', toPort: 'w', start: 'one', end: 'zeroMany' }),
      link('contains', 'order', 'orderitem', 'elbow', { label: 'contains', fromPort: 's', toPort: 'n', start: 'one', end: 'oneMany' }),
    ],
  }
}

export interface Template {
  label: string
  hint: string
  build: () => Clip
}

export const TEMPLATES: readonly Template[] = [
  { label: 'Flowchart', hint: 'Start, steps, a decision, end', build: flowchart },
  { label: 'Org chart', hint: 'A leader, three leads, their teams', build: orgChart },
  { label: 'Mind map', hint: 'A central idea with branches', build: mindMap },
  { label: 'Process steps', hint: 'Four arrow steps in a row', build: processSteps },
  { label: 'Entity relationship', hint: "Three tables joined by crow's-foot relations", build: entityRelationship },
]

/** Customer → Order → OrderItem, the starting point of an entity-relationship diagram. */
export function erDiagram(): Diagram {
  return normalizeDiagram({ ...blankDiagram(), ...entityRelationship() })
}

export { blankDiagram }
