// Editing a shape's text or a connector's label in place, over the canvas.

import { useLayoutEffect, useRef, useState, type CSSProperties } from 'react'

export interface TextEditorProps {
  /** Where the text box lies on the canvas (screen pixels). */
  left: number
  top: number
  width: number
  height: number
  fontSize: number
  align: 'left' | 'center' | 'right'
  initial: string
  /** Entities keep Enter for new lines; other texts save with it. */
  multiline: boolean
  /** The text replaces what was there (typing on a selected shape): the caret goes to its end. */
  replacing: boolean
  onSave: (text: string) => void
  onCancel: () => void
}

export function TextEditor(props: TextEditorProps) {
  const [text, setText] = useState(props.initial)
  const ref = useRef<HTMLTextAreaElement>(null)
  const done = useRef(false)

  useLayoutEffect(() => {
    const area = ref.current
    if (!area) return
    area.focus({ preventScroll: true })
    if (props.replacing) area.setSelectionRange(area.value.length, area.value.length)
    else area.select()
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [])

  const finish = (save: boolean) => {
    if (done.current) return
    done.current = true
    if (save) props.onSave(text)
    else props.onCancel()
  }

  const style: CSSProperties = {
    left: props.left,
    top: props.top,
    width: Math.max(props.width, 60),
    minHeight: Math.max(props.height, props.fontSize * 1.6),
    fontSize: props.fontSize,
    textAlign: props.align,
  }
  return (
    <textarea
      ref={ref}
      value={text}
      data-testid="diagram-text-editor"
      aria-label="Text"
      className="dg-text-editor absolute z-10 resize-none rounded border border-accent-500 bg-white/95 px-1 py-0.5 leading-tight text-slate-800 shadow-lg outline-none dark:bg-slate-900/95 dark:text-slate-100"
      style={style}
      onChange={(event) => setText(event.target.value)}
      onBlur={() => finish(true)}
      onKeyDown={(event) => {
        event.stopPropagation()
        if (event.nativeEvent.isComposing) return
        if (event.key === 'Escape') {
          event.preventDefault()
          finish(false)
        } else if (event.key === 'Enter' && (event.ctrlKey || event.metaKey || (!event.shiftKey && !props.multiline))) {
          event.preventDefault()
          finish(true)
        }
      }}
    />
  )
}
