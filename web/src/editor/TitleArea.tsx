// The title above the document; for a new loose page also its subject and tags, until the
// document is first focused.

import { useRef, type KeyboardEvent } from 'react'
import { TagField } from '../panels/TagField'
import { cleanTitleInput } from './saving/pageState'

export interface TitleAreaProps {
  title: string
  subject: string
  tags: string[]
  subjects: string[]
  /** Show the subject and tag fields too. */
  fullForm: boolean
  readOnly: boolean
  titleRef: React.RefObject<HTMLInputElement>
  onTitle: (title: string) => void
  onSubject: (subject: string) => void
  onTags: (tags: string[]) => void
  focusDocument: () => void
}

const field =
  'w-full bg-transparent outline-none placeholder:text-slate-400 dark:placeholder:text-slate-500'

export function TitleArea(props: TitleAreaProps) {
  const subjectRef = useRef<HTMLInputElement>(null)
  const tagRef = useRef<HTMLInputElement>(null)

  const onTitleKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter' || event.nativeEvent.isComposing) return
    event.preventDefault()
    if (props.fullForm && !event.shiftKey) subjectRef.current?.focus()
    else props.focusDocument()
  }

  const onSubjectKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter' || event.nativeEvent.isComposing) return
    event.preventDefault()
    if (event.shiftKey) props.focusDocument()
    else tagRef.current?.focus()
  }

  return (
    <div className="mb-4" data-testid="title-area">
      <input
        ref={props.titleRef}
        value={props.title}
        readOnly={props.readOnly}
        placeholder="Untitled"
        aria-label="Title"
        data-testid="title-input"
        onChange={(event) => props.onTitle(cleanTitleInput(event.target.value))}
        onKeyDown={onTitleKey}
        className={`${field} text-4xl font-bold tracking-tight`}
      />
      {props.fullForm && (
        <div className="mt-3 flex flex-col gap-2 text-sm" data-testid="new-page-form">
          <input
            ref={subjectRef}
            value={props.subject}
            readOnly={props.readOnly}
            placeholder="Subject"
            aria-label="Subject"
            list="editor-subjects"
            onChange={(event) => props.onSubject(event.target.value)}
            onKeyDown={onSubjectKey}
            className={`${field} border-b border-slate-200 py-1 dark:border-slate-700`}
          />
          <datalist id="editor-subjects">
            {props.subjects.map((s) => (
              <option key={s} value={s} />
            ))}
          </datalist>
          <TagField
            tags={props.tags}
            onTags={props.onTags}
            disabled={props.readOnly}
            onDone={props.focusDocument}
            onEnterEmpty={props.focusDocument}
            shortWhenIdle
            inputRef={tagRef}
            className="border-b border-slate-200 py-1 dark:border-slate-700"
          />
        </div>
      )}
    </div>
  )
}
