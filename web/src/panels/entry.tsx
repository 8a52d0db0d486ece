// The editor's panels, light enough for the editor to import: each loads the first time the
// editor shows it, and shows nothing until then.

import { Suspense, lazy, type ComponentProps } from 'react'

const PageListPart = lazy(() => import('./PageList'))
const LeftSidebarPart = lazy(() => import('./LeftSidebar'))
const LinksSidebarPart = lazy(() => import('./LinksSidebar'))
const QuickSwitchPart = lazy(() => import('./QuickSwitch'))
const HeaderChipsPart = lazy(() => import('./HeaderChips'))

export const PageList = (props: ComponentProps<typeof PageListPart>) => (
  <Suspense fallback={null}>
    <PageListPart {...props} />
  </Suspense>
)

export const LeftSidebar = (props: ComponentProps<typeof LeftSidebarPart>) => (
  <Suspense fallback={null}>
    <LeftSidebarPart {...props} />
  </Suspense>
)

export const LinksSidebar = (props: ComponentProps<typeof LinksSidebarPart>) => (
  <Suspense fallback={null}>
    <LinksSidebarPart {...props} />
  </Suspense>
)

export const QuickSwitch = (props: ComponentProps<typeof QuickSwitchPart>) => (
  <Suspense fallback={null}>
    <QuickSwitchPart {...props} />
  </Suspense>
)

export const HeaderChips = (props: ComponentProps<typeof HeaderChipsPart>) => (
  <Suspense fallback={null}>
    <HeaderChipsPart {...props} />
  </Suspense>
)

export type { PanelContext } from './context'
export { tabToOpen, type SidebarTab } from './sidebarTabs'
