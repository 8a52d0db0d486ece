// Which stored files the gallery offers, and how it finds the one modal on top.

/** Still images only: GIFs are media and stay out of the gallery. */
const GALLERY_EXTENSIONS = new Set(['png', 'jpg', 'jpeg', 'webp', 'bmp', 'svg', 'avif', 'ico'])

export function galleryImages(paths: readonly string[]): string[] {
  return paths.filter((path) => {
    const name = path.slice(path.lastIndexOf('/') + 1)
    const dot = name.lastIndexOf('.')
    return dot > 0 && GALLERY_EXTENSIONS.has(name.slice(dot + 1).toLowerCase())
  })
}

/**
 * Whether `own` is the modal on top: the last open modal in document order. A modal opened
 * from inside another one is its descendant and so comes later.
 */
export function isTopModal(own: Element | null): boolean {
  if (!own) return false
  const modals = document.querySelectorAll('[aria-modal="true"]')
  return modals[modals.length - 1] === own
}
