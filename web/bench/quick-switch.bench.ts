// The quick switch's filtering over 10,000 notes: the work each key typed into its field does
// before anything is drawn (matching every entry, keeping the first 300 in rank order).
// Run from web/: npx vitest bench --run bench/quick-switch.bench.ts
// Besides tinybench's wall-clock figures it prints the median processor time per key.
import { bench, describe } from 'vitest'
import { medianCpuMs } from './cpuTime'
import { filterEntries, switchEntries } from '../src/panels/quickSwitch'
import type { NoteSummary } from '../src/shell/types'

const TOTAL = 10000

function corpus(): NoteSummary[] {
  const notes: NoteSummary[] = []
  const base = { tags: [], language: 'en', font: 'Inter', favorite: false, pinned: false, position: 0, createdAt: '2025-01-01T00:00:00Z', path: '' }
  const stamp = (i: number) => new Date(Date.UTC(2025, 0, 1) + i * 60000).toISOString().replace(/\.\d+Z$/, 'Z')
  for (let n = 0; n < TOTAL / 100; n++) {
    notes.push({ ...base, id: `nb${n}`, title: `Notebook ${n}`, subject: `Subject ${n % 12}`, kind: 'folder', folder: '', updatedAt: stamp(n) })
    for (let p = 0; p < 9; p++) notes.push({ ...base, id: `nb${n}p${p}`, title: `Page ${p} of ${n}`, subject: '', kind: 'note', folder: `nb${n}`, updatedAt: stamp(n) })
  }
  for (let i = notes.length; i < TOTAL; i++) notes.push({ ...base, id: `n${i}`, title: `Note number ${i} with a longer title`, subject: `Subject ${i % 12}`, kind: 'note', folder: '', updatedAt: stamp(i) })
  return notes
}

const notes = corpus()
const entries = switchEntries(notes, { currentId: 'nb3p0', notebookId: 'nb3', recent: ['n10', 'n20', 'nb7'] })
const typed = 'note number 12'
const prefixes = [...typed].map((_, i) => typed.slice(0, i + 1))

const perKey = prefixes.map((q) => medianCpuMs(() => filterEntries(entries, q), 20))
console.log(`quick switch filter over ${notes.length} notes: median processor time per key ${[...perKey].sort((a, b) => a - b)[Math.floor(perKey.length / 2)].toFixed(2)} ms, worst ${Math.max(...perKey).toFixed(2)} ms`)
console.log(`ranking once per opening: ${medianCpuMs(() => switchEntries(notes, { currentId: 'nb3p0', notebookId: 'nb3', recent: [] }), 10).toFixed(1)} ms`)

describe('quick switch over 10,000 notes', () => {
  bench('a key typed ("note number 12", each prefix)', () => {
    for (const q of prefixes) filterEntries(entries, q)
  }, { iterations: 20, warmupIterations: 3 })
})
