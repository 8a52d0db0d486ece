// The Tools tab: variables, a drawn signature, and obfuscating or redacting the selected text.

import type { Editor } from '@tiptap/core'
import { Suspense, lazy, useEffect, useState } from 'react'
import { BarIcon, ListIcon, ObfuscateIcon, RedactIcon, SignatureIcon, VariableIcon } from '../icons'
import { scrambleSelection, type Scramble } from '../tools/redaction'
import { insertVariable, promptRenameVariable, variableCounts } from '../tools/variables'
import { TabTitle, Tile, TileGrid } from './parts'

const SignatureDialog = lazy(() => import('../tools/SignatureDialog'))

const EMPTY_SELECTION: Record<Scramble, string> = {
  obfuscate: 'Select some text in the note first, then click Obfuscate.',
  redact: 'Select some text in the note first, then click Redact.',
  bar: 'Select some text in the note first, then click Redact.',
}

export default function ToolsTab({ editor, compact, reportError }: { editor: Editor; compact: boolean; reportError: (e: unknown) => void }) {
  const [message, setMessage] = useState('')
  const [listShown, setListShown] = useState(false)
  const [signing, setSigning] = useState(false)

  const scramble = (kind: Scramble) => setMessage(scrambleSelection(editor, kind) ? '' : EMPTY_SELECTION[kind])

  return (
    <div data-testid="tools-panel">
      <TabTitle>Tools</TabTitle>
      <div className={`flex gap-1.5 ${compact ? 'flex-col' : ''}`}>
        <button
          type="button"
          onClick={() => void insertVariable(editor)}
          title="Insert a dynamic variable token (also available via /)"
          className="flex flex-1 items-center justify-center gap-1.5 whitespace-nowrap rounded-md border border-slate-200 px-2 py-1.5 text-xs hover:border-accent-400 hover:bg-accent-50 dark:border-slate-700 dark:hover:bg-slate-800"
        >
          <VariableIcon />
          Variable
        </button>
        <button
          type="button"
          onClick={() => setListShown((shown) => !shown)}
          aria-pressed={listShown}
          title="List every variable in this page — click one to rename it everywhere"
          className={`flex flex-1 items-center justify-center gap-1.5 whitespace-nowrap rounded-md border px-2 py-1.5 text-xs hover:border-accent-400 ${
            listShown ? 'border-accent-400 bg-accent-50 dark:bg-slate-800' : 'border-slate-200 hover:bg-accent-50 dark:border-slate-700 dark:hover:bg-slate-800'
          }`}
        >
          <ListIcon />
          Show variables
        </button>
      </div>
      {listShown && <VariableList editor={editor} />}
      <div className="mt-3" onMouseDown={(event) => event.preventDefault()}>
        <TileGrid compact={compact}>
          <Tile icon={<SignatureIcon />} label="Signature" title="Draw a signature and insert it as an image" onClick={() => setSigning(true)} compact={compact} />
          <Tile
            icon={<ObfuscateIcon />}
            label="Obfuscate"
            title="Scramble the selected text into random letters (it still looks like text; undo restores it until the note is closed)"
            onClick={() => scramble('obfuscate')}
            compact={compact}
          />
          <Tile icon={<RedactIcon />} label="Redact XXX" title="Replace the selected text with X's (word shapes kept)" onClick={() => scramble('redact')} compact={compact} />
          <Tile icon={<BarIcon />} label="Redact bar" title="Black out the selected text with one connected bar" onClick={() => scramble('bar')} compact={compact} />
        </TileGrid>
      </div>
      {message && (
        <p role="status" className="mt-2 text-xs text-amber-700 dark:text-amber-400" data-testid="tools-message">
          {message}
        </p>
      )}
      <p className="mt-4 text-xs leading-relaxed text-slate-500 dark:text-slate-400">
        Built for the PDF export flow: sign, mark <b>variables</b> to fill in later, and remove anything that must not leave the page. <b>Redact</b> visibly blacks it out (X&apos;s or
        a black bar); <b>Obfuscate</b> scrambles it into look-alike gibberish. Either way the original text is destroyed in the saved file — only Ctrl+Z in this session brings it back.
      </p>
      {signing && (
        <Suspense fallback={null}>
          <SignatureDialog editor={editor} reportError={reportError} onClose={() => setSigning(false)} />
        </Suspense>
      )}
    </div>
  )
}

/** Every variable of the page with its count, kept current while shown. */
function VariableList({ editor }: { editor: Editor }) {
  const [counts, setCounts] = useState(() => variableCounts(editor.state.doc))
  useEffect(() => {
    const update = () => setCounts(variableCounts(editor.state.doc))
    editor.on('update', update)
    return () => {
      editor.off('update', update)
    }
  }, [editor])
  const total = counts.reduce((sum, v) => sum + v.count, 0)
  return (
    <div className="mt-2 rounded-md border border-slate-200 p-2 dark:border-slate-700" data-testid="variable-list">
      <div className="mb-1 text-xs font-semibold">Variables ({total})</div>
      {counts.length === 0 ? (
        <p className="text-xs text-slate-500 dark:text-slate-400">No variables found</p>
      ) : (
        <ul>
          {counts.map(({ name, count }) => (
            <li key={name}>
              <button
                type="button"
                onClick={() => void promptRenameVariable(editor, name)}
                className="flex w-full items-center justify-between rounded px-1.5 py-0.5 text-left text-xs hover:bg-slate-100 dark:hover:bg-slate-800"
              >
                <span className="variable-chip truncate rounded bg-accent-100 px-1 text-accent-700 dark:bg-slate-700 dark:text-accent-300">{name}</span>
                <span className="text-slate-500 dark:text-slate-400">×{count}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
      <p className="mt-1.5 text-[11px] leading-snug text-slate-500 dark:text-slate-400">
        Click a variable to rename every copy of it. You can also double-click a variable in the page.
      </p>
    </div>
  )
}
