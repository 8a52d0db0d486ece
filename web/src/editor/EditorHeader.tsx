// The bar above the page: back, save status, the title (which opens the quick switch), the
// subject and tag chips, view toggles, saving, exporting and deleting. One line at any width.

import type { ReactNode } from 'react'
import { useWideWindow } from './windowSize'
import { displayTitle, formatDateTime } from '../shell/format'
import { tooltip } from '../shell/keys'
import { GraphIcon } from '../graph/entry'
import { SettingsButton } from '../settings/SettingsButton'
import { EyeIcon, HistoryIcon, PencilLineIcon, ShareIcon, TrashIcon, WrapIcon } from './icons'
import type { SaveStatus } from './saving/pageState'

export interface EditorHeaderProps {
  status: SaveStatus
  updatedAt: string
  /** "Changes saved" replaces the status for a while after an explicit save. */
  savedNotice: boolean
  title: string
  wrap: boolean
  preview: boolean
  autoSave: boolean
  canSave: boolean
  inNotebook: boolean
  onBack: () => void
  onToggleWrap: () => void
  onTogglePreview: () => void
  onSave: () => void
  onExport: () => void
  /** Absent until the page has been saved once. */
  onHistory?: () => void
  onDelete: () => void
  /** Opens the page's local graph full-window; null until the page is saved. */
  onGraph?: (() => void) | null
  /** Opens (or closes) the quick switch under the title. */
  onQuickSwitch: (anchor: DOMRect) => void
  quickSwitchOpen: boolean
  /** The subject and tag chips of a loose page, when shown. */
  chips?: ReactNode
}

/** A header button without its display, for the buttons shown only when there is room. */
const buttonLook =
  'h-[1.875rem] shrink-0 items-center gap-1.5 whitespace-nowrap rounded-md border border-slate-300 px-2 text-sm hover:bg-slate-100 disabled:cursor-not-allowed disabled:opacity-50 dark:border-slate-600 dark:hover:bg-slate-800'
const button = `flex ${buttonLook}`

/** A label that gives way to its icon alone in a narrow header. */
function Label({ icon, text }: { icon: ReactNode; text: string }) {
  return (
    <>
      <span className="@[44rem]:hidden">{icon}</span>
      <span className="hidden @[44rem]:inline">{text}</span>
    </>
  )
}

function statusText(status: SaveStatus, updatedAt: string): string {
  switch (status) {
    case 'unsaved':
      return 'Unsaved changes'
    case 'saving':
      return 'Saving…'
    case 'saved':
      return updatedAt ? `Saved · ${formatDateTime(updatedAt)}` : 'Saved'
    case 'error':
      return 'Save failed'
    default:
      return ''
  }
}

export function EditorHeader(props: EditorHeaderProps) {
  const wide = useWideWindow()
  const text = props.savedNotice ? '✓ Changes saved' : statusText(props.status, props.updatedAt)
  return (
    // One line at any width: the title gives way (shortened), the buttons keep their size.
    <header className="@container no-print flex h-12 shrink-0 items-center gap-1.5 border-b border-slate-200 px-3 dark:border-slate-800" data-testid="editor-header">
      <button type="button" onClick={props.onBack} className={button}>
        Back
      </button>
      {wide && (
        <span
          data-testid="save-status"
          className={`hidden min-w-0 shrink truncate whitespace-nowrap text-xs @[36rem]:block ${props.status === 'error' && !props.savedNotice ? 'text-red-600 dark:text-red-400' : 'text-slate-500 dark:text-slate-400'}`}
        >
          {text}
        </span>
      )}
      <button
        type="button"
        data-quick-switch-button
        data-testid="header-title"
        aria-expanded={props.quickSwitchOpen}
        title={tooltip('Open another page or notebook', 'Ctrl+O')}
        onClick={(event) => props.onQuickSwitch(event.currentTarget.getBoundingClientRect())}
        className={`flex h-[1.875rem] min-w-[3rem] shrink items-center gap-1 rounded-md px-1.5 text-sm font-medium text-slate-700 hover:bg-slate-100 dark:text-slate-200 dark:hover:bg-slate-800 ${
          props.chips ? 'max-w-[45%]' : 'flex-1'
        }`}
      >
        <span className="truncate">{displayTitle(props.title)}</span>
        <span className="shrink-0 text-xs text-slate-400">▾</span>
      </button>
      {props.chips ?? null}
      {!props.preview && (
        <button
          type="button"
          onClick={props.onToggleWrap}
          aria-pressed={props.wrap}
          aria-label="Wrap"
          data-testid="wrap-toggle"
          title={props.wrap ? 'Lines soft-wrap — click to unwrap (long lines scroll)' : "Lines don't wrap — click to soft-wrap them"}
          className={`${button} ${props.wrap ? 'bg-slate-100 dark:bg-slate-800' : ''}`}
        >
          <Label icon={<WrapIcon />} text="Wrap" />
        </button>
      )}
      <button
        type="button"
        onClick={props.onTogglePreview}
        data-testid="preview-toggle"
        aria-label={props.preview ? 'Edit' : 'Preview'}
        title={tooltip(props.preview ? 'Switch to Edit' : 'Switch to Preview', 'Ctrl+P')}
        className={button}
      >
        <Label icon={props.preview ? <PencilLineIcon /> : <EyeIcon />} text={props.preview ? 'Edit' : 'Preview'} />
      </button>
      {props.autoSave ? (
        <span className="flex shrink-0 items-center gap-1 whitespace-nowrap text-xs text-slate-500 dark:text-slate-400" title="Changes are saved automatically" data-testid="autosave-on">
          <span className="inline-block h-2 w-2 rounded-full bg-green-500" />
          <span className="hidden lg:inline">Auto-save on</span>
        </span>
      ) : (
        <button
          type="button"
          onClick={props.onSave}
          disabled={!props.canSave}
          data-testid="save-button"
          title={tooltip('Save note', 'Ctrl+S')}
          className="shrink-0 rounded-md bg-accent-600 px-3 py-1 text-sm font-medium text-white hover:bg-accent-700 disabled:cursor-not-allowed disabled:opacity-50"
        >
          Save
        </button>
      )}
      {props.onGraph !== undefined && (
        <button
          type="button"
          onClick={props.onGraph ?? undefined}
          disabled={props.onGraph === null}
          data-testid="local-graph-button"
          title={props.onGraph ? 'Graph of this page — what it links to and what links to it' : 'Save the page to see its graph.'}
          aria-label="Graph of this page"
          className={button}
        >
          <GraphIcon />
        </button>
      )}
      <button type="button" onClick={props.onExport} className={button} title={tooltip('Export', 'Ctrl+Shift+P')} aria-label="Export" data-testid="export-button">
        <Label icon={<ShareIcon />} text="Export" />
      </button>
      <button
        type="button"
        onClick={props.onHistory}
        disabled={!props.onHistory}
        data-testid="history-button"
        title={tooltip('Page history…', 'Ctrl+Alt+H')}
        aria-label="Page history…"
        // Below this width the bar has no room for it; Ctrl+Alt+H opens the history there too.
        className={`${buttonLook} hidden @[34rem]:flex`}
      >
        <HistoryIcon />
      </button>
      <button
        type="button"
        onClick={props.onDelete}
        data-testid="delete-button"
        title={props.inNotebook ? 'Delete page' : 'Delete note'}
        aria-label={props.inNotebook ? 'Delete page' : 'Delete note'}
        className={`${button} text-red-600 dark:text-red-400`}
      >
        <TrashIcon />
      </button>
      <SettingsButton className={button} />
    </header>
  )
}
