// The tag field of the new page's form and of the Details popover: the tags as chips with remove
// buttons, and an input where Enter or "," adds a tag.

import { useState, type KeyboardEvent, type RefObject } from 'react'
import { tagLabel, withTag } from './tags'

export interface TagFieldProps {
  tags: readonly string[]
  onTags: (tags: string[]) => void
  disabled?: boolean
  /** Shift+Enter adds the pending text and moves on to the document. */
  onDone?: () => void
  /** Enter in an empty field (the new page's form moves on to the document). */
  onEnterEmpty?: () => void
  /** Outside the popover, an unfocused field with several tags shows the first and "…". */
  shortWhenIdle?: boolean
  inputRef?: RefObject<HTMLInputElement>
  className?: string
}

export function TagField({ tags, onTags, disabled, onDone, onEnterEmpty, shortWhenIdle, inputRef, className = '' }: TagFieldProps) {
  const [text, setText] = useState('')
  const [focused, setFocused] = useState(false)

  const add = () => {
    const next = withTag(tags, text)
    if (next.length !== tags.length) onTags(next)
    setText('')
  }

  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return
    if (event.key === 'Enter' || event.key === ',') {
      event.preventDefault()
      const empty = !text.trim()
      add()
      if (event.key === 'Enter' && event.shiftKey) onDone?.()
      else if (event.key === 'Enter' && empty) onEnterEmpty?.()
    } else if (event.key === 'Backspace' && text === '' && tags.length) {
      onTags(tags.slice(0, -1))
    }
  }

  const short = shortWhenIdle && !focused && tags.length > 1
  const shown = short ? tags.slice(0, 1) : tags
  return (
    <div className={`flex flex-wrap items-center gap-1.5 ${className}`} data-testid="tag-field">
      {shown.map((tag) => (
        <span key={tag} className="inline-flex max-w-full items-center gap-1 rounded-full bg-accent-50 px-2 py-0.5 text-xs text-accent-700 dark:bg-slate-700 dark:text-accent-300">
          <span className="truncate">#{tagLabel(tag)}</span>
          {!disabled && (
            <button type="button" aria-label={`Remove tag ${tag}`} title={`Remove tag ${tag}`} onClick={() => onTags(tags.filter((t) => t !== tag))} className="leading-none hover:text-red-600">
              ×
            </button>
          )}
        </span>
      ))}
      {short && (
        <span className="rounded-full bg-slate-100 px-2 py-0.5 text-xs text-slate-600 dark:bg-slate-700 dark:text-slate-300" title={tags.slice(1).map((t) => `#${tagLabel(t)}`).join(' ')}>
          …
        </span>
      )}
      <input
        ref={inputRef}
        value={text}
        disabled={disabled}
        placeholder={tags.length ? '' : 'Add tags…'}
        aria-label="Tags"
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKey}
        onFocus={() => setFocused(true)}
        onBlur={() => {
          setFocused(false)
          add()
        }}
        className="min-w-20 flex-1 bg-transparent text-sm outline-none placeholder:text-slate-400 disabled:cursor-not-allowed dark:placeholder:text-slate-500"
      />
    </div>
  )
}
