import { describe, expect, it } from 'vitest'
import { DIAGRAM_PLACEHOLDER, metaLine, renderPageHtml, rewriteAssetSource } from './exportRender'

describe('asset sources', () => {
  it.each([
    ['assets/img/a%20b.png', 'pdf', '/data/assets', '/asset/' + encodeURIComponent('/data/assets/img/a b.png')],
    ['assets\\img\\..\\..\\x.png', 'pdf', '/data/assets/', '/asset/' + encodeURIComponent('/data/assets/img/x.png')],
    ['assets//a.png', 'pdf', null, 'assets/a.png'],
    ['assets/a.png', 'doc', '/home/u/notes/assets', 'file:///home/u/notes/assets/a.png'],
    ['assets/a.png', 'doc', 'C:\\Notes\\assets', 'file:///C:/Notes/assets/a.png'],
    ['https://example.com/a.png', 'doc', '/x', 'https://example.com/a.png'],
  ] as const)('%s for %s', (src, target, dir, expected) => {
    expect(rewriteAssetSource(src, target, dir)).toBe(expected)
  })
})

it('writes the subject and tags under the title', () => {
  expect(metaLine(' Physics ', ['#exam', '$x', 'y'])).toBe('Physics   ·   #exam  #x  #y')
  expect(metaLine('', [])).toBe('')
})

describe('rendering a page', () => {
  const page = { title: 'A <b> & c', subject: 'Art', tags: ['t'], body: '' }

  it('starts with the escaped title and the grey meta line', () => {
    expect(renderPageHtml({ ...page, body: 'x' }, 'doc', null)).toBe(
      '<h1>A &lt;b&gt; &amp; c</h1>\n<p class="print-meta" style="color:#64748b;font-size:10pt">Art   ·   #t</p>\n<p>x</p>\n',
    )
    expect(renderPageHtml({ ...page, title: ' ', subject: '', tags: [] }, 'doc', null)).toBe('<h1>Untitled</h1>\n')
  })

  it('sizes images from a numeric title, keeps line breaks and bare links, replaces diagrams', () => {
    const body = ['![A *cat*](assets/c.png "320")', 'one', 'two https://example.com', '', '```diagram', '{}', '```'].join('\n')
    const html = renderPageHtml({ ...page, body }, 'doc', '/n/assets')
    expect(html).toContain('<img src="file:///n/assets/c.png" alt="A cat" style="width:320px;max-width:100%">')
    expect(html).toContain('one<br>\ntwo <a href="https://example.com">https://example.com</a>')
    expect(html).toContain(`<p><em>${DIAGRAM_PLACEHOLDER}</em></p>`)
    expect(html).not.toContain('title=')
  })

  it('points raw HTML sources at the assets folder too', () => {
    expect(renderPageHtml({ ...page, body: '<video src="assets/v.mp4"></video>' }, 'doc', '/n/assets')).toContain(
      '<video src="file:///n/assets/v.mp4">',
    )
  })
})
