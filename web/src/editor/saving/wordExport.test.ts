import { describe, expect, it } from 'vitest'
import { assetsFileUrl, metaLine, wordDocumentHtml } from './wordExport'

describe('Word export', () => {
  it('rewrites highlights, note links and stored pictures, under the title and meta line', () => {
    const html = wordDocumentHtml({
      html:
        '<p><mark>plain</mark> <mark data-color="#bbf7d0" style="background-color: #bbf7d0">green</mark> ' +
        '<a href="duzarer://n1">Other page</a> <a href="https://x.org">web</a></p><img src="assets/p.png"><img src="https://x.org/i.png">',
      title: 'A <b> title',
      subject: 'Physics',
      tags: ['#waves', '$odd', ''],
      assetsDir: '/home/u/Documents/Duzarer/notes/assets',
    })
    expect(html).toContain('<h1>A &lt;b&gt; title</h1>')
    expect(html).toContain('<p style="color:#64748b;font-size:10pt">Physics   ·   #waves  #odd</p>')
    expect(html).toContain('<span style="background:#fef08a; mso-highlight:yellow">plain</span>')
    expect(html).toContain('<span style="background:#bbf7d0">green</span>')
    expect(html).toContain(' Other page ')
    expect(html).not.toContain('duzarer://')
    expect(html).toContain('<a href="https://x.org">web</a>')
    expect(html).toContain('src="file:///home/u/Documents/Duzarer/notes/assets/p.png"')
    expect(html).toContain('src="https://x.org/i.png"')
  })

  it('names a blank title Untitled and leaves out an empty meta line', () => {
    const html = wordDocumentHtml({ html: '<p>x</p>', title: '  ', subject: '', tags: [], assetsDir: 'C:\\Users\\u\\assets' })
    expect(html).toBe('<h1>Untitled</h1><p>x</p>')
    expect(assetsFileUrl('C:\\Users\\u\\assets\\')).toBe('file:///C:/Users/u/assets/')
    expect(metaLine('', ['a'])).toBe('#a')
  })
})
