import { describe, expect, it } from 'vitest'
import { assetPathUrl, fileUrl, resolveAssetPath } from './assetUrl'

describe('asset URLs', () => {
  it('percent-encodes the whole absolute path, so spaces, "#" and "?" survive', () => {
    expect(fileUrl('/home/a b/Documents/Duzarer/backgrounds/home.png')).toBe(
      '/asset/%2Fhome%2Fa%20b%2FDocuments%2FDuzarer%2Fbackgrounds%2Fhome.png',
    )
    expect(fileUrl('/x/#1?.png')).toBe('/asset/%2Fx%2F%231%3F.png')
  })

  it('resolves "assets/…" against the assets folder and leaves other paths alone', () => {
    expect(resolveAssetPath('assets/pic.png', '/d/notes/assets/')).toBe('/d/notes/assets/pic.png')
    expect(resolveAssetPath('assets/sub/pic.png', '/d/notes/assets')).toBe('/d/notes/assets/sub/pic.png')
    expect(resolveAssetPath('/abs/pic.png', '/d/notes/assets')).toBe('/abs/pic.png')
    expect(resolveAssetPath('https://example.org/p.png', '/d/notes/assets')).toBe('https://example.org/p.png')
  })

  it('turns stored paths into URLs that stay inside the assets folder', () => {
    const dir = '/d/notes/assets/'
    const cases: [string, string][] = [
      ['assets/pic.png', fileUrl('/d/notes/assets/pic.png')],
      ['assets//doc-images/../../x.png', fileUrl('/d/notes/assets/doc-images/x.png')],
      ['https://example.org/p.png', 'https://example.org/p.png'],
      ['data:image/png;base64,AAAA', 'data:image/png;base64,AAAA'],
      ['blob:http://127.0.0.1/1234', 'blob:http://127.0.0.1/1234'],
      ['/asset/%2Fd%2Fa.png', '/asset/%2Fd%2Fa.png'],
      ['/etc/secret/pic.png', fileUrl('/d/notes/assets/pic.png')],
      ['C:\\pics\\b.jpg', fileUrl('/d/notes/assets/b.jpg')],
    ]
    for (const [path, url] of cases) expect(assetPathUrl(path, dir), path).toBe(url)
  })
})
