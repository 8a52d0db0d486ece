// Pasted delimited text read as a grid of cells (tab, semicolon or comma; CSV quoting).

function pickDelimiter(firstLine: string): string {
  const count = (c: string) => firstLine.split(c).length - 1
  const commas = count(',')
  if (count('\t') > commas) return '\t'
  if (count(';') > commas) return ';'
  return ','
}

/** Rows of cells; rows whose cells are all blank are dropped and the rest padded to the widest. */
export function parseGrid(text: string): string[][] {
  const firstLine = text.split(/\r\n|\r|\n/, 1)[0] ?? ''
  const delimiter = pickDelimiter(firstLine)
  const rows: string[][] = []
  let row: string[] = []
  let field = ''
  let i = 0
  const endField = () => {
    row.push(field)
    field = ''
  }
  const endRow = () => {
    endField()
    rows.push(row)
    row = []
  }
  while (i < text.length) {
    const c = text[i]
    if (c === '"' && field === '') {
      // A quoted field runs to the next lone double quote; two of them stand for one.
      i++
      while (i < text.length) {
        if (text[i] === '"') {
          if (text[i + 1] === '"') {
            field += '"'
            i += 2
            continue
          }
          i++
          break
        }
        field += text[i++]
      }
      continue
    }
    if (c === delimiter) {
      endField()
      i++
    } else if (c === '\r' || c === '\n') {
      endRow()
      i += c === '\r' && text[i + 1] === '\n' ? 2 : 1
    } else {
      field += c
      i++
    }
  }
  if (field !== '' || row.length > 0) endRow()
  const kept = rows.filter((cells) => cells.some((cell) => cell.trim() !== ''))
  const width = Math.max(0, ...kept.map((cells) => cells.length))
  return kept.map((cells) => [...cells, ...Array<string>(width - cells.length).fill('')])
}

/** A grid worth turning into a table: tab-separated text of at least 2 rows and 2 columns. */
export function pastedGrid(text: string): string[][] | null {
  if (!text.includes('\t')) return null
  const grid = parseGrid(text)
  if (grid.length < 2 || (grid[0]?.length ?? 0) < 2) return null
  return grid
}
