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

const PASSED_THROUGH = /^(https?:|data:|blob:|asset:|\/asset\/)/i

/**
 * The URL that shows a stored path: "assets/…" joins the assets folder (empty and ".."
 * segments dropped, so a path never climbs out of it); web, data, blob and asset URLs stay
 * as they are; anything else is taken by its last segment, as a file of the assets folder.
 */
export function assetPathUrl(path: string, assetsDir: string): string {
  if (PASSED_THROUGH.test(path)) return path
  const segments = path.startsWith('assets/')
    ? path.slice('assets/'.length).split(/[/\\]/)
    : [path.split(/[/\\]/).pop() ?? '']
  const kept = segments.filter((segment) => segment !== '' && segment !== '..')
  return fileUrl([assetsDir.replace(/[/\\]+$/, ''), ...kept].join('/'))
}
