// A small PDF writer for the browser tests and benchmarks: pages of text in the standard
// fonts, lines, and RGB pictures, enough to build the documents the PDF importer must read.
import { deflateSync } from 'node:zlib'

const FONTS = { F1: 'Helvetica', F2: 'Helvetica-Bold', F3: 'Helvetica-Oblique', F4: 'Times-Roman' }

/** A PDF text string: parentheses and backslashes escaped. */
export const pdfString = (text) => `(${text.replace(/[\\()]/g, '\\$&')})`

/** Content-stream operators writing `text` at (x, y) (y from the bottom) in font F1…F4. */
export const text = (x, y, size, value, font = 'F1') => `BT /${font} ${size} Tf ${x} ${y} Td ${pdfString(value)} Tj ET\n`

/** A stroked line. */
export const line = (x0, y0, x1, y1) => `${x0} ${y0} m ${x1} ${y1} l S\n`

/** Draws picture `name` with its lower left corner at (x, y). */
export const picture = (name, x, y, width, height) => `q ${width} 0 0 ${height} ${x} ${y} cm /${name} Do Q\n`

/**
 * pages: [{ width, height, content, pictures: { name: { width, height, rgb } } }]; pictures
 * with the same name on several pages are one shared object.
 */
export function writePdf(pages) {
  const objects = []
  const add = (body) => {
    objects.push(body)
    return objects.length
  }
  const catalog = add(null)
  const pagesId = add(null)
  const fontIds = Object.fromEntries(Object.entries(FONTS).map(([key, base]) => [key, add(`<< /Type /Font /Subtype /Type1 /BaseFont /${base} /Encoding /WinAnsiEncoding >>`)]))
  const pictureIds = {}
  const stream = (dict, data) => {
    const bytes = Buffer.isBuffer(data) ? data : Buffer.from(data, 'latin1')
    return { dict: `${dict.slice(0, -2)} /Length ${bytes.length} >>`, data: bytes }
  }
  const pageIds = []
  for (const page of pages) {
    for (const [name, pic] of Object.entries(page.pictures ?? {})) {
      pictureIds[name] ??= add(
        stream(`<< /Type /XObject /Subtype /Image /Width ${pic.width} /Height ${pic.height} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode >>`, deflateSync(pic.rgb)),
      )
    }
    const contentId = add(stream('<< >>', page.content))
    const xobjects = Object.keys(page.pictures ?? {})
      .map((name) => `/${name} ${pictureIds[name]} 0 R`)
      .join(' ')
    const fonts = Object.entries(fontIds)
      .map(([key, id]) => `/${key} ${id} 0 R`)
      .join(' ')
    pageIds.push(
      add(`<< /Type /Page /Parent ${pagesId} 0 R /MediaBox [0 0 ${page.width ?? 612} ${page.height ?? 792}] /Contents ${contentId} 0 R /Resources << /Font << ${fonts} >> /XObject << ${xobjects} >> >> >>`),
    )
  }
  objects[catalog - 1] = `<< /Type /Catalog /Pages ${pagesId} 0 R >>`
  objects[pagesId - 1] = `<< /Type /Pages /Kids [${pageIds.map((id) => `${id} 0 R`).join(' ')}] /Count ${pageIds.length} >>`

  const chunks = [Buffer.from('%PDF-1.7\n%\xe2\xe3\xcf\xd3\n', 'latin1')]
  let offset = chunks[0].length
  const offsets = []
  objects.forEach((object, i) => {
    offsets.push(offset)
    const head = Buffer.from(`${i + 1} 0 obj\n${typeof object === 'string' ? object : object.dict}\n`, 'latin1')
    const parts = typeof object === 'string' ? [head] : [head, Buffer.from('stream\n'), object.data, Buffer.from('\nendstream\n')]
    parts.push(Buffer.from('endobj\n'))
    for (const part of parts) {
      chunks.push(part)
      offset += part.length
    }
  })
  const xref = [`xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`, ...offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`)].join('')
  chunks.push(Buffer.from(`${xref}trailer\n<< /Size ${objects.length + 1} /Root ${catalog} 0 R >>\nstartxref\n${offset}\n%%EOF\n`, 'latin1'))
  return Buffer.concat(chunks)
}

/** An RGB picture of the given size, every pixel from `colour(x, y)` → [r, g, b]. */
export function rgbPicture(width, height, colour) {
  const rgb = Buffer.alloc(width * height * 3)
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const [r, g, b] = colour(x, y)
      const at = (y * width + x) * 3
      rgb[at] = r
      rgb[at + 1] = g
      rgb[at + 2] = b
    }
  }
  return { width, height, rgb }
}
