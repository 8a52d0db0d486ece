import { describe, expect, it } from 'vitest'
import { galleryImages } from './gallery'

describe('galleryImages', () => {
  it('keeps still images of any letter case and leaves GIFs, media and odd names out', () => {
    const listed = [
      'assets/a.png',
      'assets/b.GIF',
      'assets/doc-images/c.JPEG',
      'assets/d.mp4',
      'assets/e.svg',
      'assets/.png',
      'assets/f.ico',
      'assets/g.webm',
      'assets/h.avif',
    ]
    expect(galleryImages(listed)).toEqual([
      'assets/a.png',
      'assets/doc-images/c.JPEG',
      'assets/e.svg',
      'assets/f.ico',
      'assets/h.avif',
    ])
  })
})
