// The attributes of a chart block: its kind, title, the table it follows and
// the data it carries, read back from the chart's HTML block.

export const CHART_KINDS = ['bar', 'hbar', 'line', 'area', 'scatter', 'pie', 'donut', 'radar'] as const
export type ChartKind = (typeof CHART_KINDS)[number]

export interface ChartSeries {
  name: string
  values: number[]
}

export interface ChartData {
  labels: string[]
  series: ChartSeries[]
}

export function sampleChartData(): ChartData {
  return {
    labels: ['Q1', 'Q2', 'Q3', 'Q4'],
    series: [
      { name: 'Series 1', values: [4, 7, 5, 9] },
      { name: 'Series 2', values: [2, 5, 8, 6] },
    ],
  }
}

export function normalizeChartKind(raw: unknown): ChartKind {
  return CHART_KINDS.includes(raw as ChartKind) ? (raw as ChartKind) : 'bar'
}

/** A table index, or null when the text is not a whole number from 0. */
export function normalizeChartSource(raw: unknown): number | null {
  if (typeof raw === 'number') return Number.isInteger(raw) && raw >= 0 ? raw : null
  if (typeof raw === 'string' && /^\d+$/.test(raw.trim())) return Number(raw.trim())
  return null
}

/**
 * A missing or malformed object gives the sample data; series without values
 * are dropped, unnamed ones are numbered, non-numbers count 0; no labels or no
 * series give empty data.
 */
export function normalizeChartData(raw: unknown): ChartData {
  if (typeof raw !== 'object' || raw === null || Array.isArray(raw)) return sampleChartData()
  const record = raw as Record<string, unknown>
  if (!Array.isArray(record.labels) || !Array.isArray(record.series)) return sampleChartData()
  const labels = record.labels.map((label) => (label === null || label === undefined ? '' : String(label)))
  const series: ChartSeries[] = []
  record.series.forEach((item, index) => {
    if (typeof item !== 'object' || item === null) return
    const s = item as Record<string, unknown>
    if (!Array.isArray(s.values)) return
    const name = typeof s.name === 'string' && s.name !== '' ? s.name : `Series ${index + 1}`
    const values = s.values.map((v) => (typeof v === 'number' && Number.isFinite(v) ? v : toNumber(v)))
    series.push({ name, values })
  })
  if (!labels.length || !series.length) return { labels: [], series: [] }
  return { labels, series }
}

export function parseChartValues(text: string | null): ChartData {
  if (text === null) return sampleChartData()
  try {
    return normalizeChartData(JSON.parse(text))
  } catch {
    return sampleChartData()
  }
}

function toNumber(v: unknown): number {
  if (typeof v !== 'string' || v.trim() === '') return 0
  const n = Number(v)
  return Number.isFinite(n) ? n : 0
}
