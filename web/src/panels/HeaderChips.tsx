// The subject and tag chips of a loose page in the editor's header, as many as fit, the rest
// behind "…"; any chip, or the Details button, opens the popover that edits them.

import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react'
import { FolderIcon, TagIcon } from '../home/icons'
import { useEscapeCloses } from '../shell/useEscapeCloses'
import { TagField } from './TagField'
import { chipsThatFit, tagLabel } from './tags'

export interface HeaderChipsProps {
  subject: string
  tags: readonly string[]
  subjects: readonly string[]
  preview: boolean
  onSubject: (subject: string) => void
  onTags: (tags: string[]) => void
  /** Shift+Enter in the tags field goes on in the document. */
  focusDocument: () => void
}

const CHIP_GAP = 6
const MORE_CHIP = 26
const chipClass = 'flex max-w-[12rem] shrink-0 items-center gap-1 truncate rounded-full px-2 py-0.5 text-xs'

interface Chip {
  key: string
  label: string
  title: string
  kind: 'subject' | 'tag'
}

export default function HeaderChips(props: HeaderChipsProps) {
  const [open, setOpen] = useState(false)
  const [shown, setShown] = useState(0)
  const row = useRef<HTMLDivElement>(null)
  const measure = useRef<HTMLDivElement>(null)
  const detailsButton = useRef<HTMLButtonElement>(null)

  const chips: Chip[] = [
    ...(props.subject.trim() ? [{ key: 'subject', label: props.subject.trim(), title: `Subject: ${props.subject.trim()} — click to change`, kind: 'subject' as const }] : []),
    ...props.tags.map((tag) => ({ key: `tag:${tag}`, label: tagLabel(tag), title: `Tag: ${tagLabel(tag)} — click to edit tags`, kind: 'tag' as const })),
  ]
  const signature = chips.map((c) => c.key).join('\n')

  // As many chips as the room takes; measured from an invisible row holding all of them.
  useLayoutEffect(() => {
    const fit = () => {
      const widths = Array.from(measure.current?.children ?? []).map((el) => (el as HTMLElement).offsetWidth)
      setShown(chipsThatFit(widths, row.current?.clientWidth ?? 0, CHIP_GAP, MORE_CHIP))
    }
    fit()
    if (!row.current || typeof ResizeObserver === 'undefined') return
    const observer = new ResizeObserver(fit)
    observer.observe(row.current)
    return () => observer.disconnect()
  }, [signature])

  const hidden = chips.slice(shown)
  const chipLook = (c: Chip) =>
    `${chipClass} ${c.kind === 'subject' ? 'bg-sky-100 text-sky-800 dark:bg-sky-900/60 dark:text-sky-200' : 'bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300'}`
  const chipContent = (c: Chip) => (
    <>
      {c.kind === 'subject' ? <FolderIcon className="h-3 w-3 shrink-0" /> : '#'}
      <span className="truncate">{c.label}</span>
    </>
  )
  const chip = (c: Chip) => (
    <button key={c.key} type="button" title={c.title} data-details-chip onClick={() => setOpen(true)} className={chipLook(c)}>
      {chipContent(c)}
    </button>
  )

  return (
    <div className="flex flex-1 items-center gap-1.5" data-testid="header-chips">
      <div ref={row} className="relative flex min-w-0 flex-1 items-center overflow-hidden" style={{ gap: CHIP_GAP }}>
        {chips.slice(0, shown).map((c) => chip(c))}
        {hidden.length > 0 && (
          <button
            type="button"
            data-details-chip
            onClick={() => setOpen(true)}
            title={hidden.map((c) => (c.kind === 'subject' ? `Subject: ${c.label}` : `#${c.label}`)).join(', ')}
            className={`${chipClass} bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300`}
            data-testid="chips-more"
          >
            …
          </button>
        )}
        <div ref={measure} aria-hidden className="pointer-events-none invisible absolute left-0 top-0 flex" style={{ gap: CHIP_GAP }}>
          {chips.map((c) => (
            <span key={c.key} className={chipLook(c)}>
              {chipContent(c)}
            </span>
          ))}
        </div>
      </div>
      <button
        ref={detailsButton}
        type="button"
        title="Subject and tags"
        aria-expanded={open}
        data-details-chip
        onClick={() => setOpen((o) => !o)}
        className="flex h-[1.875rem] shrink-0 items-center gap-1 whitespace-nowrap rounded-md border border-slate-300 px-2 text-sm hover:bg-slate-100 dark:border-slate-600 dark:hover:bg-slate-800"
        data-testid="details-button"
      >
        <TagIcon className="h-3.5 w-3.5" />
        <span className="hidden @[44rem]:inline">Details</span>
      </button>
      {open && <DetailsPopover {...props} anchor={detailsButton.current} onClose={() => setOpen(false)} />}
    </div>
  )
}

function DetailsPopover(props: HeaderChipsProps & { anchor: HTMLElement | null; onClose: () => void }) {
  const box = useRef<HTMLDivElement>(null)
  const subjectRef = useRef<HTMLInputElement>(null)
  const tagsRef = useRef<HTMLInputElement>(null)
  const [place, setPlace] = useState({ left: 8, top: 56 })
  useEscapeCloses(true, props.onClose)

  useLayoutEffect(() => {
    const rect = props.anchor?.getBoundingClientRect()
    const width = 340
    if (rect) setPlace({ left: Math.max(8, Math.min(rect.right - width, window.innerWidth - width - 8)), top: rect.bottom + 6 })
    if (!props.preview) subjectRef.current?.focus()
  }, [props.anchor, props.preview])

  useEffect(() => {
    const outside = (event: MouseEvent) => {
      const target = event.target as Element | null
      if (!box.current?.contains(target) && !target?.closest?.('[data-details-chip]')) props.onClose()
    }
    window.addEventListener('mousedown', outside)
    return () => window.removeEventListener('mousedown', outside)
  }, [props])

  const onSubjectKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter' || event.nativeEvent.isComposing) return
    event.preventDefault()
    tagsRef.current?.focus()
  }

  const field = 'w-full rounded-md border border-slate-300 bg-white px-2.5 py-1.5 text-sm outline-none focus-within:border-accent-500 disabled:opacity-60 dark:border-slate-600 dark:bg-slate-900'
  return (
    <div
      ref={box}
      role="dialog"
      aria-label="Subject and tags"
      data-testid="details-popover"
      style={{ left: place.left, top: place.top, width: 340 }}
      className="no-print fixed z-50 rounded-xl border border-slate-200 bg-white p-3 text-sm shadow-2xl dark:border-slate-700 dark:bg-slate-800"
    >
      <label className="block">
        <span className="mb-1 block text-xs font-medium text-slate-500 dark:text-slate-400">Subject</span>
        <input
          ref={subjectRef}
          value={props.subject}
          disabled={props.preview}
          list="details-subjects"
          placeholder="Subject"
          onChange={(event) => props.onSubject(event.target.value)}
          onKeyDown={onSubjectKey}
          className={field}
        />
        <datalist id="details-subjects">
          {props.subjects.map((s) => (
            <option key={s} value={s} />
          ))}
        </datalist>
      </label>
      <div className="mt-3">
        <span className="mb-1 block text-xs font-medium text-slate-500 dark:text-slate-400">Tags</span>
        <TagField
          tags={props.tags}
          onTags={props.onTags}
          disabled={props.preview}
          inputRef={tagsRef}
          onDone={() => {
            props.onClose()
            props.focusDocument()
          }}
          className={field}
        />
      </div>
      <p className="mt-3 text-xs text-slate-500 dark:text-slate-400">
        {props.preview ? 'Switch to Edit to change these.' : 'Enter adds a tag · Backspace removes the last · Esc closes'}
      </p>
    </div>
  )
}
