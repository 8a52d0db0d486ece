// The left sidebar's tabs, and which one Ctrl+\ opens.

export type SidebarTab = 'elements' | 'images' | 'tools' | 'data' | 'media'
export const SIDEBAR_TABS: readonly SidebarTab[] = ['elements', 'images', 'tools', 'data', 'media']

/** The last tab opened on this screen, else the page's stored one, else Elements. */
export function tabToOpen(last: SidebarTab | null, stored: string): SidebarTab {
  if (last) return last
  return (SIDEBAR_TABS as readonly string[]).includes(stored) ? (stored as SidebarTab) : 'elements'
}
