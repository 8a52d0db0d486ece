// Follows one trigger ("/" or "[[") as the document changes; Escape closes it for the rest of
// that query.

import type { Editor } from '@tiptap/core'
import type { EditorState } from '@tiptap/pm/state'
import { useEffect, useRef, useState } from 'react'
import type { Trigger } from './triggers'

export function useTrigger(editor: Editor, find: (state: EditorState) => Trigger | null, enabled = true) {
  const [trigger, setTrigger] = useState<Trigger | null>(null)
  const dismissed = useRef<number | null>(null)

  useEffect(() => {
    const update = () => {
      let next = enabled && editor.isEditable && editor.isFocused ? find(editor.state) : null
      if (next === null) dismissed.current = null
      else if (dismissed.current === next.from) next = null
      setTrigger((prev) =>
        prev?.from === next?.from && prev?.to === next?.to && prev?.query === next?.query ? prev : next,
      )
    }
    // A menu mounted while its query is already typed opens at once.
    update()
    editor.on('transaction', update)
    editor.on('blur', update)
    return () => {
      editor.off('transaction', update)
      editor.off('blur', update)
    }
  }, [editor, find, enabled])

  const dismiss = () => {
    if (trigger) dismissed.current = trigger.from
    setTrigger(null)
  }
  return { trigger, dismiss }
}
