// One tick of the graph layout over 1,000 and 5,000 nodes with three links each, at the start
// (alpha 1, nodes on the spiral) and once the layout has spread out.
// Run from web/: npx vitest bench --run bench/graph-simulation.bench.ts
//
// Besides tinybench's wall-clock figures it prints the median processor time of a tick, which
// a busy machine disturbs much less; the browser figures (ticks and frames in Chromium) come
// from bench/graph.mjs at the top of the repository.
import { bench, describe } from 'vitest'
import { GraphSimulation, type Point } from '../src/graph/simulation'

function simulation(nodes: number): GraphSimulation {
  let state = 12345
  const random = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0
    return state / 4294967296
  }
  const ids = Array.from({ length: nodes }, (_, i) => `n${i}`)
  const links: Point[] = []
  for (let i = 0; i < nodes; i++) {
    for (let k = 0; k < 3; k++) {
      // Most links stay near the note, some go anywhere, as in the browser benchmark.
      const j = random() < 0.8 ? (i + 1 + Math.floor(random() * 40)) % nodes : Math.floor(random() * nodes)
      if (j !== i) links.push([i, j])
    }
  }
  const sim = new GraphSimulation()
  sim.setGraph(ids, links)
  return sim
}

function medianTickMs(sim: GraphSimulation, ticks: number): number {
  const samples: number[] = []
  for (let t = 0; t < ticks; t++) {
    const start = process.cpuUsage()
    sim.tick()
    const used = process.cpuUsage(start)
    samples.push((used.user + used.system) / 1000)
  }
  samples.sort((a, b) => a - b)
  return samples[Math.floor(samples.length / 2)]
}

for (const nodes of [1000, 5000]) {
  const sim = simulation(nodes)
  const early = medianTickMs(sim, 30)
  for (let t = 0; t < 150; t++) sim.tick()
  const spread = medianTickMs(sim, 60)
  console.log(`${nodes} nodes: median processor time per tick ${early.toFixed(2)} ms at the start, ${spread.toFixed(2)} ms once spread out`)
}

describe('one layout tick', () => {
  for (const nodes of [1000, 5000]) {
    const sim = simulation(nodes)
    bench(`${nodes} nodes, ${sim.source.length} links`, () => {
      sim.reheat(0.5)
      sim.tick()
    }, { iterations: 100, warmupIterations: 10 })
  }
})
