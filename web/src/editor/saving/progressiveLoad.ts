// Long bodies load in pieces so the window stays responsive.

export const PROGRESSIVE_THRESHOLD = 30000
export const CHUNK_INTERVAL_MS = 30
const FIRST_CHUNK = 10000
const LATER_CHUNK = 15000

/** Groups top-level pieces (given by their HTML lengths) into chunks: [start, end) index pairs. */
export function planChunks(lengths: readonly number[]): [number, number][] {
  const chunks: [number, number][] = []
  let start = 0
  while (start < lengths.length) {
    const budget = chunks.length === 0 ? FIRST_CHUNK : LATER_CHUNK
    let end = start
    let size = 0
    // At least one piece per chunk, however long.
    do {
      size += lengths[end]
      end++
    } while (end < lengths.length && size + lengths[end] <= budget)
    chunks.push([start, end])
    start = end
  }
  return chunks
}

/** The notice's percentage, never 100 while loading goes on. */
export function loadPercent(done: number, total: number): number {
  if (total <= 0) return 0
  return Math.min(99, Math.floor((done / total) * 100))
}
