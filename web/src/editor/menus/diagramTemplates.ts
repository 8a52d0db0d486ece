// The diagrams the slash menu inserts.

import { blankDiagram, normalizeDiagram, type Diagram } from '../../body'

export { blankDiagram }

/** Customer → Order → OrderItem, the starting point of an entity-relationship diagram. */
export function erDiagram(): Diagram {
  const entity = (id: string, text: string, color: string, x: number, y: number, fields: [string, string, string][]) => ({
    id,
    kind: 'entity',
    x,
    y,
    w: 190,
    text,
    color,
    fields: fields.map(([key, name, type]) => ({ key, name, type })),
  })
  return normalizeDiagram({
    ...blankDiagram(),
    nodes: [
      entity('customer', 'Customer', 'blue', 40, 40, [['PK', 'id', 'int'], ['', 'name', 'text'], ['', 'email', 'text']]),
      entity('order', 'Order', 'green', 340, 40, [['PK', 'id', 'int'], ['FK', 'customer_id', 'int'], ['', 'placed_at', 'date']]),
      entity('orderitem', 'OrderItem', 'amber', 340, 210, [['PK', 'id', 'int'], ['FK', 'order_id', 'int'], ['', 'quantity', 'int']]),
    ],
    edges: [
      { id: 'places', from: 'customer', to: 'order', fromPort: 'e', toPort: 'w', start: 'one', end: 'zeroMany', route: 'elbow', dashed: false, label: 'places' },
      { id: 'contains', from: 'order', to: 'orderitem', fromPort: 's', toPort: 'n', start: 'one', end: 'oneMany', route: 'elbow', dashed: false, label: 'contains' },
    ],
  })
}
