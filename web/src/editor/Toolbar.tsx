// The formatting toolbar above the page.

import type { Editor } from '@tiptap/core'
import { useEditorState } from '@tiptap/react'
import { useState } from 'react'
import { useEscapeCloses } from '../shell/useEscapeCloses'
import { FONT_CATALOGUE, LANGUAGE_CATALOGUE, fontStack, languageLabel } from '../shell/catalogues'
import { tooltip } from '../shell/keys'
import { setFavoriteFonts, setFavoriteLanguages, usePref } from '../shell/preferences'
import { DEFAULT_FAVORITE_LANGUAGES, PrefKey, readList } from '../shell/prefs'
import { shortcutTooltip } from '../shell/shortcuts'
import { toggleCodeBlock, toggleInlineCode } from './plugins/codeToggles'
import { ColorMenu } from './menus/ColorMenu'
import { HIGHLIGHT_COLORS, PLAIN_HIGHLIGHT, TEXT_COLORS } from './menus/colors'
import { editLink } from './plugins/linkEditing'
import { ImageIcon, LinkIcon, SearchIcon } from './icons'
import { Picker } from './menus/Picker'
import { OverflowRow, type ToolGroup } from './OverflowRow'
import { chainAfterSelection } from './plugins/caret'
import { pickPictures } from './saving/pictures'

export interface ToolbarProps {
  editor: Editor
  shown: boolean
  onShownChange: (shown: boolean) => void
  font: string
  language: string
  onFont: (font: string) => void
  onLanguage: (language: string) => void
  onFind: () => void
  reportError: (e: unknown) => void
}

const iconButton = (active: boolean) =>
  `flex h-8 min-w-8 items-center justify-center rounded-md px-1.5 text-sm disabled:opacity-40 ${
    active ? 'bg-accent-100 text-accent-700 dark:bg-slate-700 dark:text-accent-300' : 'hover:bg-slate-100 dark:hover:bg-slate-800'
  }`

function toggleIn(list: readonly string[], key: string): string[] {
  return list.includes(key) ? list.filter((k) => k !== key) : [...list, key]
}

export function Toolbar(props: ToolbarProps) {
  const { editor } = props
  // Kept current, so stars given in the settings dialog show here too.
  const favFonts = readList(usePref(PrefKey.favoriteFonts), [])
  const favLanguages = readList(usePref(PrefKey.favoriteLanguages), DEFAULT_FAVORITE_LANGUAGES)
  const [styleOpen, setStyleOpen] = useState(false)
  useEscapeCloses(styleOpen, () => setStyleOpen(false))
  const s = useEditorState({
    editor,
    selector: ({ editor: e }) => ({
      canUndo: e.can().undo(),
      canRedo: e.can().redo(),
      bold: e.isActive('bold'),
      italic: e.isActive('italic'),
      underline: e.isActive('underline'),
      strike: e.isActive('strike'),
      code: e.isActive('code'),
      link: e.isActive('link'),
      bullet: e.isActive('bulletList'),
      ordered: e.isActive('orderedList'),
      task: e.isActive('taskList'),
      quote: e.isActive('blockquote'),
      codeBlock: e.isActive('codeBlock'),
      heading: ([1, 2, 3, 4] as const).find((level) => e.isActive('heading', { level })) ?? 0,
      color: (e.getAttributes('textStyle').color as string | undefined) ?? null,
      highlight: e.isActive('highlight') ? ((e.getAttributes('highlight').color as string | null) ?? PLAIN_HIGHLIGHT) : null,
    }),
  })
  const chain = () => editor.chain().focus()
  const keep = (event: React.MouseEvent) => event.preventDefault()

  const toggleButton = () => (
    <button
      type="button"
      onClick={() => props.onShownChange(!props.shown)}
      title={props.shown ? 'Hide toolbar' : 'Show toolbar'}
      aria-label={props.shown ? 'Hide toolbar' : 'Show toolbar'}
      data-testid="toolbar-toggle"
      className="flex h-7 w-7 items-center justify-center rounded-md text-slate-500 hover:bg-slate-100 dark:hover:bg-slate-800"
    >
      {props.shown ? '⌃' : '⌄'}
    </button>
  )

  if (!props.shown) {
    return <div className="no-print flex justify-end border-b border-slate-200 px-2 dark:border-slate-800">{toggleButton()}</div>
  }

  const styleLabel = s.heading ? `Heading ${s.heading}` : 'Normal text'
  const groups: ToolGroup[] = [
    {
      key: 'history',
      content: (
        <>
          <button type="button" className={iconButton(false)} disabled={!s.canUndo} onClick={() => chain().undo().run()} title={tooltip('Undo', 'Ctrl+Z')} aria-label="Undo">
            ↶
          </button>
          <button type="button" className={iconButton(false)} disabled={!s.canRedo} onClick={() => chain().redo().run()} title={tooltip('Redo', 'Ctrl+Shift+Z')} aria-label="Redo">
            ↷
          </button>
        </>
      ),
    },
    {
      key: 'style',
      content: (
        <>
          <Picker
            testId="font-picker"
            buttonTitle="Page font"
            buttonLabel={<span style={{ fontFamily: fontStack(props.font) }}>{props.font}</span>}
            items={FONT_CATALOGUE.map((f) => ({ key: f.label, label: f.label, style: { fontFamily: f.stack } }))}
            favorites={favFonts}
            selected={props.font}
            onSelect={props.onFont}
            onToggleFavorite={(key) => {
              setFavoriteFonts(toggleIn(favFonts, key))
            }}
          />
          <div className="relative">
            <button type="button" className={`${iconButton(false)} w-28 justify-between`} title="Text style (Ctrl+1–3 for headings)" onClick={() => setStyleOpen((o) => !o)} data-testid="text-style">
              <span className="truncate">{styleLabel}</span>
              <span className="text-xs text-slate-400">▾</span>
            </button>
            {styleOpen && (
              <div className="absolute left-0 top-9 z-40 w-40 rounded-lg border border-slate-200 bg-white py-1 shadow-xl dark:border-slate-700 dark:bg-slate-800" onMouseLeave={() => setStyleOpen(false)}>
                <button type="button" className="block w-full px-3 py-1 text-left text-sm hover:bg-slate-100 dark:hover:bg-slate-700" onClick={() => { chain().setParagraph().run(); setStyleOpen(false) }}>
                  Normal text
                </button>
                {([1, 2, 3, 4] as const).map((level) => (
                  <button
                    key={level}
                    type="button"
                    className="block w-full px-3 py-1 text-left font-semibold hover:bg-slate-100 dark:hover:bg-slate-700"
                    style={{ fontSize: `${1.4 - level * 0.12}rem` }}
                    onClick={() => {
                      chain().setHeading({ level }).run()
                      setStyleOpen(false)
                    }}
                  >
                    Heading {level}
                  </button>
                ))}
              </div>
            )}
          </div>
        </>
      ),
    },
    {
      key: 'marks',
      content: (
        <>
          <button type="button" className={iconButton(s.bold)} onClick={() => chain().toggleBold().run()} title={shortcutTooltip('Bold')} aria-label="Bold">
            <b>B</b>
          </button>
          <button type="button" className={iconButton(s.italic)} onClick={() => chain().toggleItalic().run()} title={shortcutTooltip('Italic')} aria-label="Italic">
            <i>I</i>
          </button>
          <button type="button" className={iconButton(s.underline)} onClick={() => chain().toggleUnderline().run()} title={shortcutTooltip('Underline')} aria-label="Underline">
            <u>U</u>
          </button>
          <button type="button" className={iconButton(s.strike)} onClick={() => chain().toggleStrike().run()} title={shortcutTooltip('Strikethrough')} aria-label="Strikethrough">
            <s>S</s>
          </button>
          <ColorMenu
            testId="text-color"
            title="Text color"
            icon={<span className="border-b-4 px-0.5 font-semibold leading-4" style={{ borderColor: s.color ?? 'currentColor' }}>A</span>}
            presets={TEXT_COLORS}
            clearLabel="Automatic"
            current={s.color}
            onPick={(hex) => chain().setColor(hex).run()}
            onClear={() => chain().unsetColor().run()}
          />
          <ColorMenu
            testId="highlight-color"
            title="Highlight"
            icon={<span className="rounded px-1 font-semibold" style={{ background: s.highlight ?? '#fef08a', color: '#111827' }}>H</span>}
            presets={HIGHLIGHT_COLORS}
            clearLabel="No highlight"
            current={s.highlight}
            onPick={(hex) => chain().setHighlight({ color: hex }).run()}
            onClear={() => chain().unsetHighlight().run()}
          />
        </>
      ),
    },
    {
      key: 'links',
      content: (
        <>
          <button type="button" className={iconButton(s.code)} onClick={() => toggleInlineCode(editor)} title={shortcutTooltip('Inline code')} aria-label="Inline code">
            {'</>'}
          </button>
          <button type="button" className={iconButton(s.link)} onClick={() => void editLink(editor)} title={shortcutTooltip('Insert / edit link')} aria-label="Link">
            <LinkIcon />
          </button>
          <button type="button" className={iconButton(false)} onClick={() => chain().insertContent('[[').run()} title="Link to a page or notebook ([[)" aria-label="Link to a page or notebook">
            [[
          </button>
        </>
      ),
    },
    {
      key: 'lists',
      content: (
        <>
          <button type="button" className={iconButton(s.bullet)} onClick={() => chain().toggleBulletList().run()} title={shortcutTooltip('Bullet list')} aria-label="Bullet list">
            •≡
          </button>
          <button type="button" className={iconButton(s.ordered)} onClick={() => chain().toggleOrderedList().run()} title={shortcutTooltip('Numbered list')} aria-label="Numbered list">
            1.
          </button>
          <button type="button" className={iconButton(s.task)} onClick={() => chain().toggleTaskList().run()} title={shortcutTooltip('Task list')} aria-label="Task list">
            ☑
          </button>
        </>
      ),
    },
    {
      key: 'insert',
      content: (
        <>
          <button type="button" className={iconButton(false)} onClick={() => void pickPictures(editor, props.reportError)} title="Image" aria-label="Image">
            <ImageIcon />
          </button>
          <button type="button" className={iconButton(false)} onClick={() => chainAfterSelection(editor).insertTable({ rows: 3, cols: 3, withHeaderRow: true }).run()} title="Table (3 × 3 with header)" aria-label="Table">
            ⊞
          </button>
          <button type="button" className={iconButton(s.quote)} onClick={() => chain().toggleBlockquote().run()} title={shortcutTooltip('Quote')} aria-label="Quote">
            ❝
          </button>
        </>
      ),
    },
    {
      key: 'blocks',
      content: (
        <>
          <button type="button" className={iconButton(s.codeBlock)} onClick={() => toggleCodeBlock(editor)} title={shortcutTooltip('Code block')} aria-label="Code block">
            ▦
          </button>
          <button type="button" className={iconButton(false)} onClick={() => chainAfterSelection(editor).setHorizontalRule().run()} title="Divider" aria-label="Divider">
            ―
          </button>
          <button type="button" className={iconButton(false)} onClick={props.onFind} title={shortcutTooltip('Find in page')} aria-label="Find">
            <SearchIcon />
          </button>
        </>
      ),
    },
    {
      key: 'language',
      content: (
        <Picker
          testId="language-picker"
          menuWidth={224}
          buttonTitle="Page language"
          buttonLabel={<span>{languageLabel(props.language)}</span>}
          items={LANGUAGE_CATALOGUE.map((l) => ({ key: l.code, label: l.label }))}
          favorites={favLanguages}
          selected={props.language}
          onSelect={props.onLanguage}
          onToggleFavorite={(key) => {
            setFavoriteLanguages(toggleIn(favLanguages, key))
          }}
        />
      ),
    },
  ]
  return (
    // One line at any width: what does not fit goes into the "More tools" menu.
    <div className="no-print border-b border-slate-200 dark:border-slate-800" onMouseDown={(e) => { if ((e.target as HTMLElement).tagName !== 'INPUT') keep(e) }}>
      <OverflowRow testId="toolbar" groups={groups} trailing={toggleButton()} />
    </div>
  )
}

