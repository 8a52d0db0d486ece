// The left sidebar: a rail of tabs (Elements, Images, Tools, Data, Media) with Import and Export,
// and the open tab's panel beside the page. Each tab's content loads the first time it opens.

import { Suspense, lazy, type ReactNode } from 'react'
import { ImageIcon, FilmIcon } from '../editor/icons'
import { chooseFiles } from '../editor/saving/pictures'
import { IMPORT_ACCEPT, importIntoPage } from '../import/entry'
import { tooltip } from '../shell/keys'
import type { PanelContext } from './context'
import { DataIcon, ElementsIcon, ExportIcon, ImportIcon, ToolsIcon } from './icons'
import { SIDEBAR_TABS, type SidebarTab } from './sidebarTabs'

const ElementsTab = lazy(() => import('./tabs/ElementsTab'))
const ImagesTab = lazy(() => import('./tabs/ImagesTab'))
const ToolsTab = lazy(() => import('./tabs/ToolsTab'))
const DataTab = lazy(() => import('./tabs/DataTab'))
const MediaTab = lazy(() => import('./tabs/MediaTab'))

const TABS: Record<SidebarTab, { label: string; icon: ReactNode }> = {
  elements: { label: 'Elements', icon: <ElementsIcon /> },
  images: { label: 'Images', icon: <ImageIcon /> },
  tools: { label: 'Tools', icon: <ToolsIcon /> },
  data: { label: 'Data', icon: <DataIcon /> },
  media: { label: 'Media', icon: <FilmIcon /> },
}

export interface LeftSidebarProps {
  context: PanelContext
  /** The open tab; null when the panel is closed. */
  tab: SidebarTab | null
  onTab: (tab: SidebarTab | null) => void
  onExport: () => void
}

export default function LeftSidebar({ context, tab, onTab, onExport }: LeftSidebarProps) {
  const { editor, compact } = context
  const railButton = (active: boolean) =>
    `flex w-full flex-col items-center gap-0.5 rounded-md py-1.5 font-medium ${compact ? 'text-[10px]' : 'text-[11px]'} ${
      active ? 'bg-accent-100 text-accent-700 dark:bg-slate-700 dark:text-accent-300' : 'text-slate-600 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-slate-800'
    }`

  const content = () => {
    switch (tab) {
      case 'elements':
        return <ElementsTab editor={editor} compact={compact} />
      case 'images':
        return <ImagesTab editor={editor} />
      case 'tools':
        return <ToolsTab editor={editor} compact={compact} reportError={context.reportError} />
      case 'data':
        return <DataTab editor={editor} compact={compact} />
      case 'media':
        return <MediaTab editor={editor} reportError={context.reportError} />
      default:
        return null
    }
  }

  return (
    <div className="no-print flex shrink-0 border-r border-slate-200 dark:border-slate-800" data-testid="left-sidebar">
      <nav aria-label="Sidebar" className={`flex flex-col items-center gap-1 px-1 py-2 ${compact ? 'w-11' : 'w-14'}`}>
        {SIDEBAR_TABS.map((name) => (
          <button
            key={name}
            type="button"
            aria-pressed={tab === name}
            title={tooltip(TABS[name].label, 'Ctrl+\\')}
            onClick={() => onTab(tab === name ? null : name)}
            className={railButton(tab === name)}
            data-testid={`tab-${name}`}
          >
            {TABS[name].icon}
            {TABS[name].label}
          </button>
        ))}
        <div className="my-1 h-px w-8 bg-slate-200 dark:bg-slate-700" />
        <button
          type="button"
          title="Import a file into this page — PDF, Word, PowerPoint, Markdown, CSV or text"
          onClick={() => void chooseFiles(IMPORT_ACCEPT, false).then(([file]) => file && importIntoPage(editor, file))}
          className={railButton(false)}
          data-testid="sidebar-import"
        >
          <ImportIcon />
          Import
        </button>
        <button type="button" title={tooltip('Export…', 'Ctrl+Shift+P')} onClick={onExport} className={railButton(false)} data-testid="sidebar-export">
          <ExportIcon />
          Export
        </button>
      </nav>
      {tab && (
        <div className={`overflow-y-auto border-l border-slate-200 px-3 pb-4 pt-1 dark:border-slate-800 ${compact ? 'w-44' : 'w-64'}`} data-testid="sidebar-panel">
          <Suspense fallback={<p className="mt-2 text-xs text-slate-500 dark:text-slate-400">Loading…</p>}>{content()}</Suspense>
        </div>
      )}
    </div>
  )
}
