// HTML that comes from a note body (the home exporter's rendering, pasted or
// imported HTML) is cleaned before it reaches a live page: no scripts, no
// event handlers, no javascript: addresses, no frames or forms.

import DOMPurify from 'dompurify'
import { isSafeHref, isSafeSource } from './urls'

type Purifier = ReturnType<typeof DOMPurify>

const purifiers = new WeakMap<object, Purifier>()

function purifierFor(win: Window & typeof globalThis): Purifier {
  let purifier = purifiers.get(win)
  if (!purifier) {
    purifier = DOMPurify(win)
    purifier.addHook('uponSanitizeAttribute', (node, data) => {
      const name = data.attrName.toLowerCase()
      if (name === 'href' && !isSafeHref(data.attrValue)) data.keepAttr = false
      if ((name === 'src' || name === 'data-src') && !isSafeSource(data.attrValue, node.nodeName === 'IMG')) {
        data.keepAttr = false
      }
      if (name === 'style' && /url\s*\(|expression\s*\(|javascript:/i.test(data.attrValue)) data.keepAttr = false
    })
    purifiers.set(win, purifier)
  }
  return purifier
}

/** The HTML with everything that could run or load code removed; the body's own markup is kept. */
export function sanitizeBodyHtml(html: string, win: Window & typeof globalThis = window): string {
  return purifierFor(win).sanitize(html, {
    USE_PROFILES: { html: true },
    ADD_ATTR: ['target', 'data-checked', 'data-type'],
    FORBID_TAGS: ['style', 'form', 'iframe', 'object', 'embed', 'base', 'meta', 'link'],
    FORBID_ATTR: ['srcset', 'formaction', 'action'],
    ALLOW_DATA_ATTR: true,
  })
}
