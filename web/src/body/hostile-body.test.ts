// @vitest-environment jsdom
import { Editor } from '@tiptap/core'
import { JSDOM, VirtualConsole } from 'jsdom'
import MarkdownIt from 'markdown-it'
import { afterEach, describe, expect, test } from 'vitest'
import { createBodyExtensions, parseBody, sanitizeBodyHtml, serializeBody } from './index'

const HOSTILE = [
  'Hello <img src=x onerror="__ran()"> world <b onclick="__ran()">bold</b>',
  '<script>__ran()</script>',
  '[click](javascript:__ran()) and <a href="javascript:__ran()" onclick="__ran()">there</a>',
  '<a href="JaVa&#10;ScRiPt:__ran()">split</a>',
  '<p onclick="__ran()" style="background:url(javascript:__ran())">para</p>',
  '<div data-chart="bar" onmouseover="__ran()" data-values="{}" class="chart-node-html">\n</div>',
  '<div data-media="video" data-src="javascript:__ran()" class="media-node-html">\n</div>',
  'x <span data-variable="a" onfocus="__ran()">a</span> <span style="color: red; background: url(x)" onclick="__ran()">c</span>',
  '<iframe src="javascript:__ran()"></iframe>',
  '![p](javascript:__ran()) <svg onload="__ran()"><script>__ran()</script></svg>',
  '<details open ontoggle="__ran()"><summary>s</summary></details>',
].join('\n\n')

/** A window that does run scripts and inline handlers, to show whether anything in `html` would. */
function runsAnything(html: string): number {
  // A silent console: the scripts that do run fail loudly inside frames of their own.
  const dom = new JSDOM('<!DOCTYPE html><body></body>', { runScripts: 'dangerously', virtualConsole: new VirtualConsole() })
  let runs = 0
  ;(dom.window as unknown as { __ran: () => void }).__ran = () => {
    runs++
  }
  dom.window.document.body.innerHTML = html
  for (const el of Array.from(dom.window.document.body.querySelectorAll('*'))) {
    for (const type of ['click', 'error', 'load', 'mouseover', 'focus', 'toggle']) el.dispatchEvent(new dom.window.Event(type))
  }
  dom.window.close()
  return runs
}

/** No script, frame or handler, and no address that runs code. */
function assertInert(html: string): void {
  const body = new JSDOM(`<!DOCTYPE html><body>${html}</body>`).window.document.body
  expect(body.querySelectorAll('script, iframe, svg, object, embed').length).toBe(0)
  for (const el of Array.from(body.querySelectorAll('*'))) {
    for (const attr of Array.from(el.attributes)) {
      expect(attr.name).not.toMatch(/^on/i)
      expect(attr.value.replace(/[\s\u0000-\u001f]/g, '')).not.toMatch(/^javascript:|url\(/i)
    }
  }
  expect(runsAnything(html)).toBe(0)
}

describe('a body carrying scripts and event handlers', () => {
  let editor: Editor | null = null
  afterEach(() => {
    editor?.destroy()
    editor = null
  })

  test('the check itself sees handlers run when they are kept', () => {
    expect(runsAnything(new MarkdownIt({ html: true }).render(HOSTILE))).toBeGreaterThan(0)
  })

  test('loads into the editor without any of it', () => {
    const doc = parseBody(HOSTILE)
    const element = document.createElement('div')
    document.body.appendChild(element)
    editor = new Editor({ element, extensions: createBodyExtensions({ trailingParagraph: true }), content: doc.toJSON() })
    assertInert(editor.view.dom.innerHTML)
    assertInert(editor.getHTML())
    // What was harmless is still there.
    expect(editor.getText()).toContain('Hello')
    expect(editor.getText()).toContain('bold')
    expect(editor.getHTML()).toContain('data-chart="bar"')
    expect(editor.getHTML()).toContain('data-variable="a"')
  })

  test('is written back without them, and the refused links stay plain text', () => {
    const written = serializeBody(parseBody(HOSTILE))
    expect(written).not.toMatch(/<script|<iframe|<svg|\son[a-z]+=/i)
    expect(written).toContain('**bold**')
    expect(written).toContain('\\[click\\](javascript:')
    const hrefs: string[] = []
    parseBody(written).descendants((node) => {
      for (const mark of node.marks) if (mark.type.name === 'link') hrefs.push(mark.attrs.href)
      if (node.attrs.src) hrefs.push(node.attrs.src)
    })
    expect(hrefs).toEqual(['x'])
  })

  test('renders to HTML for the home exporter without them once sanitised', () => {
    assertInert(sanitizeBodyHtml(new MarkdownIt({ html: true, linkify: true, breaks: true }).render(HOSTILE)))
  })
})

describe('malformed and extreme bodies', () => {
  const cases: { name: string; markdown: string; keeps: string }[] = [
    { name: 'HTML nested a thousand deep', markdown: `${'<div>'.repeat(1000)}deep text${'</div>'.repeat(1000)}`, keeps: 'deep text' },
    { name: 'two thousand nested spans', markdown: `a ${'<span style="color: red">'.repeat(2000)}inner${'</span>'.repeat(2000)}`, keeps: 'inner' },
    { name: 'quotes nested four hundred deep', markdown: `${'>'.repeat(400)} quoted`, keeps: 'quoted' },
    { name: 'long runs of delimiters', markdown: `${'*'.repeat(5000)}a${'_'.repeat(5000)}`, keeps: 'a' },
    { name: 'unclosed tags and fences', markdown: '<div data-shape="pill"><p>open\n\n```js\nlet x', keeps: 'let x' },
    { name: 'control characters and lone surrogates', markdown: 'a\u0000b\ud800c\u202e', keeps: 'b' },
    {
      name: 'HTML blocks left open one after another',
      markdown: '<table><tr><td>open cell\n\n<div data-shape="pill"><p>shape</p>\n\n<ul><li>open item\n\nlast',
      keeps: 'open cellshapeopen itemlast',
    },
    { name: 'template elements in a body', markdown: '<template><p>hidden</p>\n\n</template> text\n\nafter', keeps: 'after' },
    { name: 'a diagram fence that is not JSON', markdown: '```diagram\n[[[[\n```\n\nafter', keeps: 'after' },
  ]

  test.each(cases)('$name: read without failing, text kept, stable when written again', ({ markdown, keeps }) => {
    const doc = parseBody(markdown)
    expect(doc.textContent).toContain(keeps)
    const written = serializeBody(doc)
    expect(serializeBody(parseBody(written))).toBe(written)
  })
})
