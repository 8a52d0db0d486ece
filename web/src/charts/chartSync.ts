// Charts that follow a table. After every change of the document (but undo, redo and the
// loading of a page) each chart with a source is revisited: a chart that was not there before
// (pasted or dropped) stops following; otherwise its table is traced through the change, and
// the chart either follows it to its new place among the tables, or, when the table is gone,
// stops following it and empties. A chart still following gets the table's current data.

import type { Node as PMNode } from '@tiptap/pm/model'
import { isHistoryTransaction } from '@tiptap/pm/history'
import { Plugin, PluginKey, type Transaction } from '@tiptap/pm/state'
import { Mapping } from '@tiptap/pm/transform'
import type { ChartData } from '../body/chart-data'
import { docTables, shownGrid, tableAround } from '../sheets/tableDoc'
import { sameChartData, tableChartData } from './tableData'

export const EMPTY_CHART_DATA: ChartData = { labels: [], series: [] }

interface Placed {
  node: PMNode
  pos: number
}

function chartsOf(doc: PMNode): Placed[] {
  const charts: Placed[] = []
  doc.descendants((node, pos) => {
    if (node.type.name === 'chart') charts.push({ node, pos })
    return !node.isTextblock && !node.isAtom
  })
  return charts
}

/** The chart data a table gives now (formulas evaluated), empty when it gives none. */
export function chartDataOfTable(table: PMNode): ChartData {
  return tableChartData(shownGrid(table)) ?? EMPTY_CHART_DATA
}

/** The table's new index after the change, or null when it was deleted. */
function traceTable(old: { pos: number }, mapping: Mapping, doc: PMNode, tables: { pos: number; index: number }[]): number | null {
  const inside = mapping.mapResult(old.pos + 1, -1)
  if (inside.deletedAcross) return null
  const table = tableAround(doc.resolve(Math.min(inside.pos, doc.content.size)))
  if (!table) return null
  return tables.find((t) => t.pos === table.pos)?.index ?? null
}

function follow(transactions: readonly Transaction[], oldDoc: PMNode, newDoc: PMNode, tr: Transaction): boolean {
  const charts = chartsOf(newDoc)
  if (!charts.some((c) => c.node.attrs.source !== null)) return false
  const mapping = new Mapping()
  for (const t of transactions) mapping.appendMapping(t.mapping)
  // Where each chart of the old document went, with its source.
  const before = new Map<number, number | null>()
  for (const chart of chartsOf(oldDoc)) {
    const moved = mapping.mapResult(chart.pos, 1)
    if (!moved.deleted) before.set(moved.pos, chart.node.attrs.source)
  }
  const oldTables = docTables(oldDoc)
  const newTables = docTables(newDoc)
  let changed = false
  for (const chart of charts) {
    if (chart.node.attrs.source === null) continue
    if (!before.has(chart.pos)) {
      tr.setNodeAttribute(chart.pos, 'source', null)
      changed = true
      continue
    }
    const oldSource = before.get(chart.pos)
    const oldTable = oldSource === null || oldSource === undefined ? undefined : oldTables[oldSource]
    // A source naming no table (a file written elsewhere) is left as it is.
    if (!oldTable) continue
    const index = traceTable(oldTable, mapping, newDoc, newTables)
    if (index === null) {
      tr.setNodeAttribute(chart.pos, 'source', null)
      if (!sameChartData(chart.node.attrs.data, EMPTY_CHART_DATA)) tr.setNodeAttribute(chart.pos, 'data', EMPTY_CHART_DATA)
      changed = true
      continue
    }
    if (index !== chart.node.attrs.source) {
      tr.setNodeAttribute(chart.pos, 'source', index)
      changed = true
    }
    const data = chartDataOfTable(newTables[index].node)
    if (!sameChartData(chart.node.attrs.data, data)) {
      tr.setNodeAttribute(chart.pos, 'data', data)
      changed = true
    }
  }
  return changed
}

export const chartSyncKey = new PluginKey('chartSync')

export function chartSyncPlugin(): Plugin {
  return new Plugin({
    key: chartSyncKey,
    appendTransaction(transactions, oldState, newState) {
      if (!transactions.some((t) => t.docChanged)) return null
      if (transactions.some((t) => isHistoryTransaction(t) || t.getMeta('bodyLoad') || t.getMeta(chartSyncKey))) return null
      const tr = newState.tr
      if (!follow(transactions, oldState.doc, newState.doc, tr)) return null
      return tr.setMeta(chartSyncKey, true)
    },
  })
}
