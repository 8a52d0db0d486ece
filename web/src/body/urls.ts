// Which addresses a body may carry for pictures, media and links. Anything
// that could run code when followed or loaded (javascript:, vbscript:, …)
// never enters a document.

const SCHEME = /^([a-zA-Z][a-zA-Z0-9+.-]*):/

/** The lower-case scheme of an address, or '' for a relative path. */
export function schemeOf(url: string): string {
  // Browsers ignore control characters and spaces when they read a scheme.
  const cleaned = url.replace(/[\u0000-\u0020\u007f-\u009f]/g, '')
  const match = SCHEME.exec(cleaned)
  return match ? match[1].toLowerCase() : ''
}

/** Sources of pictures and media: stored paths, web, blob and (from Markdown only) data addresses. */
export function isSafeSource(src: string, allowData: boolean): boolean {
  if (src.trim() === '') return false
  const scheme = schemeOf(src)
  if (scheme === '') return true
  if (scheme === 'http' || scheme === 'https' || scheme === 'blob') return true
  return allowData && scheme === 'data' && /^\s*data:image\//i.test(src)
}

const LINK_SCHEMES = new Set(['http', 'https', 'mailto', 'tel', 'duzarer', 'ftp', 'ftps', 'sms', 'xmpp', 'callto', 'cid'])

/** Link targets: web and mail addresses, note links and relative addresses. */
export function isSafeHref(href: string): boolean {
  if (href.trim() === '') return false
  const scheme = schemeOf(href)
  return scheme === '' || LINK_SCHEMES.has(scheme)
}
