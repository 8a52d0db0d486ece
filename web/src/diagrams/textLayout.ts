// Breaking a shape's text into lines that fit its text box, measured in the page's font.

export const LINE_HEIGHT = 1.25

/** Breaks text into lines no wider than `width`: at spaces, and a word longer than a line is cut. */
export function wrapText(text: string, width: number, widthOf: (s: string) => number): string[] {
  const lines: string[] = []
  for (const paragraph of text.split('\n')) {
    let line = ''
    for (const word of paragraph.split(/(\s+)/)) {
      if (word === '') continue
      const candidate = line + word
      if (line.trim() === '' || widthOf(candidate.trimEnd()) <= width) {
        line = candidate
        // A single word wider than the line: cut it where it stops fitting.
        while (line.trim().length > 1 && widthOf(line.trimEnd()) > width) {
          let cut = line.length - 1
          while (cut > 1 && widthOf(line.slice(0, cut)) > width) cut--
          lines.push(line.slice(0, cut))
          line = line.slice(cut)
        }
      } else {
        lines.push(line.trimEnd())
        line = word.trimStart()
      }
    }
    lines.push(line.trimEnd())
  }
  return lines
}

let context: CanvasRenderingContext2D | null | undefined
const widths = new Map<string, number>()

/** The width of text in a CSS font, measured once and remembered; estimated where there is no canvas. */
export function textWidth(text: string, font: string): number {
  const key = `${font}\u0000${text}`
  let width = widths.get(key)
  if (width === undefined) {
    if (context === undefined) context = typeof document === 'undefined' ? null : (document.createElement('canvas').getContext('2d') ?? null)
    if (context) {
      context.font = font
      width = context.measureText(text).width
    } else {
      width = text.length * (parseFloat(/(\d+(\.\d+)?)px/.exec(font)?.[1] ?? '13') * 0.55)
    }
    if (widths.size > 20000) widths.clear()
    widths.set(key, width)
  }
  return width
}

let family: string | null = null

/** The page's font family, which the drawing's text inherits. */
export function pageFontFamily(): string {
  if (family === null) family = typeof document === 'undefined' ? 'sans-serif' : getComputedStyle(document.body).fontFamily || 'sans-serif'
  return family
}
