// Local files (note images, backgrounds, previews of deleted images) are shown through the
// backend's asset route, which serves only files inside the data folders.

/** The URL that shows a file given by its absolute path. */
export function fileUrl(absolutePath: string): string {
  return `/asset/${encodeURIComponent(absolutePath)}`
}

/** A path relative to the notes folder ("assets/…") is resolved against the assets folder. */
export function resolveAssetPath(path: string, assetsDir: string): string {
  if (!path.startsWith('assets/')) return path
  return `${assetsDir.replace(/\/+$/, '')}/${path.slice('assets/'.length)}`
}
