// A word-level comparison of two texts: lines are matched first, then the words of the lines
// that changed, so that a long page with a few edits compares quickly and reads naturally.

export type DiffKind = 'same' | 'added' | 'removed'

export interface DiffPart {
  kind: DiffKind
  text: string
}

type Op = '=' | '-' | '+'

/** Beyond this many edits two runs are shown as replaced whole rather than word by word. */
const MAX_EDITS = 1500

/**
 * The shortest edit script from a to b (Myers' algorithm), one op per token, or null when it
 * needs more than maxEdits insertions and deletions.
 */
export function editScript(a: readonly string[], b: readonly string[], maxEdits = MAX_EDITS): Op[] | null {
  const n = a.length
  const m = b.length
  const limit = Math.min(n + m, maxEdits)
  const offset = limit + 1
  const v = new Int32Array(2 * limit + 3)
  const trace: Int32Array[] = []
  for (let d = 0; d <= limit; d++) {
    trace.push(v.slice(offset - d - 1, offset + d + 2))
    for (let k = -d; k <= d; k += 2) {
      let x = k === -d || (k !== d && v[offset + k - 1] < v[offset + k + 1]) ? v[offset + k + 1] : v[offset + k - 1] + 1
      let y = x - k
      while (x < n && y < m && a[x] === b[y]) {
        x++
        y++
      }
      v[offset + k] = x
      if (x >= n && y >= m) return backtrack(trace, n, m)
    }
  }
  return null
}

/** Walks the saved rows of the search back from the end to the start. */
function backtrack(trace: Int32Array[], n: number, m: number): Op[] {
  const ops: Op[] = []
  let x = n
  let y = m
  for (let d = trace.length - 1; d >= 0; d--) {
    const row = trace[d]
    // Row d holds k from -d-1 to d+1.
    const at = (k: number) => row[k + d + 1]
    const k = x - y
    const prevK = k === -d || (k !== d && at(k - 1) < at(k + 1)) ? k + 1 : k - 1
    const prevX = d === 0 ? 0 : at(prevK)
    const prevY = prevX - prevK
    while (x > prevX && y > prevY) {
      ops.push('=')
      x--
      y--
    }
    if (d > 0) ops.push(x === prevX ? '+' : '-')
    x = prevX
    y = prevY
  }
  return ops.reverse()
}

/** Words, runs of white space, and single other characters. */
export function tokens(text: string): string[] {
  return text.match(/\s+|[\p{L}\p{N}\p{M}_'’]+|[^\s\p{L}\p{N}\p{M}_'’]/gu) ?? []
}

/** Lines, each with its line break. */
function lines(text: string): string[] {
  return text.match(/[^\n]*\n|[^\n]+$/g) ?? []
}

function push(parts: DiffPart[], kind: DiffKind, text: string): void {
  if (!text) return
  const last = parts[parts.length - 1]
  if (last && last.kind === kind) last.text += text
  else parts.push({ kind, text })
}

/** The parts of a run of tokens, in order, from an edit script. */
function applyScript(parts: DiffPart[], a: readonly string[], b: readonly string[], ops: readonly Op[]): void {
  let i = 0
  let j = 0
  for (const op of ops) {
    if (op === '=') {
      push(parts, 'same', a[i++])
      j++
    } else if (op === '-') push(parts, 'removed', a[i++])
    else push(parts, 'added', b[j++])
  }
}

/**
 * One block of removed text, then one of added text, for each change: single spaces between
 * changed words belong to the change, so "big cat" replaced by "small dog" reads as two
 * phrases rather than four alternating words.
 */
function groupChanges(parts: DiffPart[], run: readonly DiffPart[]): void {
  let i = 0
  while (i < run.length) {
    if (run[i].kind === 'same') {
      push(parts, 'same', run[i++].text)
      continue
    }
    let removed = ''
    let added = ''
    for (; i < run.length; i++) {
      const part = run[i]
      if (part.kind === 'removed') removed += part.text
      else if (part.kind === 'added') added += part.text
      else if (/^\s+$/.test(part.text) && run[i + 1] && run[i + 1].kind !== 'same') {
        removed += part.text
        added += part.text
      } else break
    }
    push(parts, 'removed', removed)
    push(parts, 'added', added)
  }
}

function compareWords(parts: DiffPart[], before: string, after: string): void {
  const a = tokens(before)
  const b = tokens(after)
  const ops = editScript(a, b)
  if (!ops) {
    push(parts, 'removed', before)
    push(parts, 'added', after)
    return
  }
  const run: DiffPart[] = []
  applyScript(run, a, b, ops)
  groupChanges(parts, run)
}

/**
 * How `after` differs from `before`, word by word: the text of both with every run marked as
 * kept, removed (only in before) or added (only in after).
 */
export function wordDiff(before: string, after: string): DiffPart[] {
  const parts: DiffPart[] = []
  const a = lines(before)
  const b = lines(after)
  const ops = editScript(a, b) ?? [...a.map((): Op => '-'), ...b.map((): Op => '+')]
  let i = 0
  let j = 0
  let removed = ''
  let added = ''
  const flush = () => {
    if (removed && added) compareWords(parts, removed, added)
    else {
      push(parts, 'removed', removed)
      push(parts, 'added', added)
    }
    removed = ''
    added = ''
  }
  for (const op of ops) {
    if (op === '=') {
      flush()
      push(parts, 'same', a[i++])
      j++
    } else if (op === '-') removed += a[i++]
    else added += b[j++]
  }
  flush()
  return parts
}

/** How many words the comparison adds and removes. */
export function changeCounts(parts: readonly DiffPart[]): { added: number; removed: number } {
  const count = (kind: DiffKind) =>
    parts.filter((part) => part.kind === kind).reduce((sum, part) => sum + (part.text.match(/[\p{L}\p{N}]+/gu)?.length ?? 0), 0)
  return { added: count('added'), removed: count('removed') }
}
