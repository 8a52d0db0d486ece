// The HTML handed to the Word export: the editor's HTML, rewritten so that Word shows it as
// the page looks (highlights as shaded spans, pictures from the assets folder, diagrams as
// images, no links into the application), under the title and the subject and tag line.

export interface WordExportInput {
  html: string
  title: string
  subject: string
  tags: readonly string[]
  assetsDir: string
  /** The SVG text of a diagram block's data attribute, or null to leave the block as it is. */
  renderDiagram?: (data: string) => string | null
}

const DEFAULT_HIGHLIGHT = '#fef08a'

export function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;')
}

/** "subject   ·   #tag  #other"; empty when the page has neither. */
export function metaLine(subject: string, tags: readonly string[]): string {
  const tagText = tags
    .map((tag) => tag.replace(/^[#$]+/, ''))
    .filter((tag) => tag !== '')
    .map((tag) => `#${tag}`)
    .join('  ')
  return [subject.trim(), tagText].filter((part) => part !== '').join('   ·   ')
}

/** A file URL for the assets folder, whatever the platform's separators. */
export function assetsFileUrl(assetsDir: string): string {
  const folder = assetsDir.replace(/\\/g, '/').replace(/^\/+/, '').replace(/\/+$/, '')
  return `file:///${folder}/`
}

function highlightColor(mark: HTMLElement): string {
  return mark.getAttribute('data-color') || mark.style.backgroundColor || DEFAULT_HIGHLIGHT
}

export function wordDocumentHtml(input: WordExportInput): string {
  const doc = new DOMParser().parseFromString(`<body>${input.html}</body>`, 'text/html')
  const body = doc.body

  for (const block of Array.from(body.querySelectorAll<HTMLElement>('[data-diagram]'))) {
    const svg = input.renderDiagram?.(block.getAttribute('data-diagram') ?? '')
    if (!svg) continue
    const img = doc.createElement('img')
    img.setAttribute('src', `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`)
    img.setAttribute('alt', 'Diagram')
    block.replaceWith(img)
  }

  for (const mark of Array.from(body.querySelectorAll<HTMLElement>('mark'))) {
    const color = highlightColor(mark)
    const span = doc.createElement('span')
    const extra = color.toLowerCase() === DEFAULT_HIGHLIGHT ? '; mso-highlight:yellow' : ''
    span.setAttribute('style', `background:${color}${extra}`)
    span.append(...Array.from(mark.childNodes))
    mark.replaceWith(span)
  }

  for (const link of Array.from(body.querySelectorAll<HTMLAnchorElement>('a[href]'))) {
    if (/^duzarer:\/\//i.test(link.getAttribute('href') ?? '')) link.replaceWith(...Array.from(link.childNodes))
  }

  const base = assetsFileUrl(input.assetsDir)
  for (const img of Array.from(body.querySelectorAll<HTMLImageElement>('img[src]'))) {
    const src = img.getAttribute('src') ?? ''
    if (src.startsWith('assets/')) img.setAttribute('src', base + src.slice('assets/'.length))
  }

  const title = input.title.trim() ? input.title : 'Untitled'
  const meta = metaLine(input.subject, input.tags)
  const head = `<h1>${escapeHtml(title)}</h1>`
  const metaHtml = meta ? `<p style="color:#64748b;font-size:10pt">${escapeHtml(meta)}</p>` : ''
  return head + metaHtml + body.innerHTML
}
