// The median processor time of an operation, which a busy machine disturbs much less than the
// wall clock: five runs to warm up, then `times` timed runs.

export function medianCpuMs(run: () => void, times: number): number {
  for (let i = 0; i < 5; i++) run()
  const samples: number[] = []
  for (let i = 0; i < times; i++) {
    const start = process.cpuUsage()
    run()
    const used = process.cpuUsage(start)
    samples.push((used.user + used.system) / 1000)
  }
  samples.sort((a, b) => a - b)
  return samples[samples.length >> 1]
}
