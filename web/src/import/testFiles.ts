// Small office files built in memory for the importers' tests.

import JSZip from 'jszip'
import type { ImportFile } from './index'

export function fileOf(name: string, data: Uint8Array | string): ImportFile {
  const bytes = typeof data === 'string' ? new TextEncoder().encode(data) : data
  return { name, arrayBuffer: async () => bytes.slice().buffer }
}

const W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
const R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
const REL_NS = 'http://schemas.openxmlformats.org/package/2006/relationships'
const REL_TYPE = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'

export interface Part {
  path: string
  data: Uint8Array | string
}

function rels(list: { id: string; type: string; target: string; external?: boolean }[]): string {
  const items = list
    .map((r) => `<Relationship Id="${r.id}" Type="${REL_TYPE}/${r.type}" Target="${r.target}"${r.external ? ' TargetMode="External"' : ''}/>`)
    .join('')
  return `<?xml version="1.0"?><Relationships xmlns="${REL_NS}">${items}</Relationships>`
}

async function zip(parts: Part[]): Promise<Uint8Array> {
  const z = new JSZip()
  for (const part of parts) z.file(part.path, part.data)
  return z.generateAsync({ type: 'uint8array' })
}

export interface DocxOptions {
  styles?: string
  numbering?: string
  /** Extra relationships of the document part. */
  rels?: { id: string; type: string; target: string; external?: boolean }[]
  media?: Part[]
}

/** A .docx whose body holds `body` (WordprocessingML, prefix w:, r: available). */
export async function docx(body: string, options: DocxOptions = {}): Promise<Uint8Array> {
  const parts: Part[] = [
    { path: 'word/document.xml', data: `<?xml version="1.0"?><w:document ${W} ${R} xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"><w:body>${body}</w:body></w:document>` },
    { path: 'word/_rels/document.xml.rels', data: rels(options.rels ?? []) },
    ...(options.media ?? []),
  ]
  if (options.styles) parts.push({ path: 'word/styles.xml', data: `<?xml version="1.0"?><w:styles ${W}>${options.styles}</w:styles>` })
  if (options.numbering) parts.push({ path: 'word/numbering.xml', data: `<?xml version="1.0"?><w:numbering ${W}>${options.numbering}</w:numbering>` })
  return zip(parts)
}

/** A paragraph of plain runs, with optional paragraph properties. */
export function para(text: string, pPr = ''): string {
  return `<w:p>${pPr ? `<w:pPr>${pPr}</w:pPr>` : ''}<w:r><w:t xml:space="preserve">${text}</w:t></w:r></w:p>`
}

const xmlText = (text: string) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;')

export interface Cell {
  v: string | number | boolean
  /** Cell format (index into cellXfs). */
  s?: number
}

/** An .xlsx of named sheets; cells given row by row (null for an empty cell). */
export async function xlsx(sheets: { name: string; rows: (Cell | null)[][] }[], cellXfs = '<xf numFmtId="0"/>', numFmts = ''): Promise<Uint8Array> {
  const strings: string[] = []
  const sheetXml = sheets.map(({ rows }) => {
    const rowXml = rows.map((cells, r) => {
      const cellXml = cells
        .map((cell, c) => {
          if (!cell) return ''
          const ref = `${String.fromCharCode(65 + c)}${r + 1}`
          const s = cell.s !== undefined ? ` s="${cell.s}"` : ''
          if (typeof cell.v === 'string') {
            strings.push(cell.v)
            return `<c r="${ref}" t="s"${s}><v>${strings.length - 1}</v></c>`
          }
          if (typeof cell.v === 'boolean') return `<c r="${ref}" t="b"${s}><v>${cell.v ? 1 : 0}</v></c>`
          return `<c r="${ref}"${s}><v>${cell.v}</v></c>`
        })
        .join('')
      return `<row r="${r + 1}">${cellXml}</row>`
    })
    return `<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>${rowXml.join('')}</sheetData></worksheet>`
  })
  const sst = strings.map((s) => `<si><t>${xmlText(s)}</t></si>`).join('')
  return zip([
    {
      path: 'xl/workbook.xml',
      data: `<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" ${R}><sheets>${sheets
        .map((s, i) => `<sheet name="${xmlText(s.name)}" sheetId="${i + 1}" r:id="rId${i + 1}"/>`)
        .join('')}</sheets></workbook>`,
    },
    {
      path: 'xl/_rels/workbook.xml.rels',
      data: rels([
        ...sheets.map((_, i) => ({ id: `rId${i + 1}`, type: 'worksheet', target: `worksheets/sheet${i + 1}.xml` })),
        { id: 'rIdS', type: 'sharedStrings', target: 'sharedStrings.xml' },
        { id: 'rIdT', type: 'styles', target: 'styles.xml' },
      ]),
    },
    ...sheetXml.map((data, i) => ({ path: `xl/worksheets/sheet${i + 1}.xml`, data })),
    { path: 'xl/sharedStrings.xml', data: `<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">${sst}</sst>` },
    {
      path: 'xl/styles.xml',
      data: `<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts>${numFmts}</numFmts><cellXfs>${cellXfs}</cellXfs></styleSheet>`,
    },
  ])
}
