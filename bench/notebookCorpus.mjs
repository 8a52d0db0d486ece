// The note files the browser benchmarks start from: one notebook of nine pages per hundred
// notes, the rest loose notes written by `looseNote(i)`; with the counts of each.
export const stamp = (i) => new Date(Date.UTC(2025, 0, 1) + i * 60000).toISOString().replace(/\.\d+Z$/, 'Z')

export function notebookCorpus(total, looseNote) {
  const notebooks = Math.floor(total / 100)
  const pagesPerNotebook = 9
  const loose = total - notebooks * (pagesPerNotebook + 1)
  const notes = {}
  for (let n = 0; n < notebooks; n++) {
    notes[`nb${n}.md`] = `---\nid: nb${n}\ntitle: Notebook ${n}\nkind: folder\nsubject: Subject ${n % 12}\nupdatedAt: ${stamp(n)}\n---\n`
    for (let p = 0; p < pagesPerNotebook; p++) {
      notes[`nb${n}p${p}.md`] = `---\nid: nb${n}p${p}\ntitle: Page ${p} of ${n}\nfolder: nb${n}\nposition: ${p + 1}\nupdatedAt: ${stamp(n)}\n---\nBody\n`
    }
  }
  for (let i = 0; i < loose; i++) notes[`n${i}.md`] = looseNote(i, stamp)
  return { notes, notebooks, loose }
}
