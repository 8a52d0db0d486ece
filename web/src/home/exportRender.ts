// Renders a page to the HTML that the home exporter prints (PDF) or hands to Word.

import MarkdownIt from 'markdown-it'
import { fileUrl } from '../shell/assetUrl'

export type AssetTarget = 'pdf' | 'doc'

export interface RenderPage {
  title: string
  subject: string
  tags: readonly string[]
  body: string
}

export const DIAGRAM_PLACEHOLDER = '[Diagram — open the page and export it there to include the drawing]'

export function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;')
}

/**
 * The place a stored source ("assets/…", either slash) points at: URL-decoded, without empty
 * or ".." segments, so that no source climbs out of the assets folder. Other sources stay.
 */
export function rewriteAssetSource(src: string, target: AssetTarget, assetsDir: string | null): string {
  if (!/^assets[/\\]/.test(src)) return src
  const segments = src
    .slice('assets/'.length)
    .split(/[/\\]/)
    .map((segment) => {
      try {
        return decodeURIComponent(segment)
      } catch {
        return segment
      }
    })
    .filter((segment) => segment !== '' && segment !== '..')
  const path = segments.join('/')
  if (target === 'pdf') return assetsDir ? fileUrl(`${assetsDir.replace(/[/\\]+$/, '')}/${path}`) : `assets/${path}`
  if (!assetsDir) return `assets/${path}`
  // A file URL has exactly three slashes before the path, also for an absolute Unix folder.
  const dir = assetsDir.replace(/\\/g, '/').replace(/^\/+/, '').replace(/\/+$/, '')
  return `file:///${dir}/${path}`
}

function createRenderer(target: AssetTarget, assetsDir: string | null): MarkdownIt {
  const md = new MarkdownIt({ html: true, breaks: true, linkify: true })
  md.renderer.rules.image = (tokens, idx, options, env, self) => {
    const token = tokens[idx]
    const width = /^(\d+)/.exec(token.attrGet('title') ?? '')
    if (width) {
      token.attrs = (token.attrs ?? []).filter(([name]) => name !== 'title')
      token.attrSet('style', `width:${width[1]}px;max-width:100%`)
    }
    token.attrSet('alt', self.renderInlineAsText(token.children ?? [], options, env))
    token.attrSet('src', rewriteAssetSource(token.attrGet('src') ?? '', target, assetsDir))
    return self.renderToken(tokens, idx, options)
  }
  const fence = md.renderer.rules.fence
  md.renderer.rules.fence = (tokens, idx, options, env, self) => {
    if (tokens[idx].info.trim() === 'diagram') return `<p><em>${escapeHtml(DIAGRAM_PLACEHOLDER)}</em></p>\n`
    return fence ? fence(tokens, idx, options, env, self) : self.renderToken(tokens, idx, options)
  }
  return md
}

/** Sources written as raw HTML in the body ("<img src=assets/…>") point at the assets folder too. */
function rewriteRawSources(html: string, target: AssetTarget, assetsDir: string | null): string {
  return html.replace(/(\ssrc=)(["'])(assets[/\\][^"']*)\2/gi, (_, attr: string, quote: string, src: string) => {
    return `${attr}${quote}${escapeHtml(rewriteAssetSource(src.replace(/&amp;/g, '&'), target, assetsDir))}${quote}`
  })
}

/** The line under the title: the subject and the tags ("#tag", two spaces apart), a middle dot between. */
export function metaLine(subject: string, tags: readonly string[]): string {
  const parts: string[] = []
  if (subject.trim()) parts.push(subject.trim())
  const tagText = tags
    .map((tag) => tag.replace(/^[#$]+/, ''))
    .filter(Boolean)
    .map((tag) => `#${tag}`)
    .join('  ')
  if (tagText) parts.push(tagText)
  return parts.join('   ·   ')
}

export function renderPageHtml(page: RenderPage, target: AssetTarget, assetsDir: string | null): string {
  const title = page.title.trim() ? page.title : 'Untitled'
  const meta = metaLine(page.subject, page.tags)
  const body = rewriteRawSources(createRenderer(target, assetsDir).render(page.body), target, assetsDir)
  const heading = `<h1>${escapeHtml(title)}</h1>\n`
  const metaHtml = meta ? `<p class="print-meta" style="color:#64748b;font-size:10pt">${escapeHtml(meta)}</p>\n` : ''
  return heading + metaHtml + body
}
