// Which stored files the gallery offers.

/** Still images only: GIFs are media and stay out of the gallery. */
export const GALLERY_EXTENSIONS = new Set(['png', 'jpg', 'jpeg', 'webp', 'bmp', 'svg', 'avif', 'ico'])

export function galleryImages(paths: readonly string[]): string[] {
  return paths.filter((path) => {
    const name = path.slice(path.lastIndexOf('/') + 1)
    const dot = name.lastIndexOf('.')
    return dot > 0 && GALLERY_EXTENSIONS.has(name.slice(dot + 1).toLowerCase())
  })
}
