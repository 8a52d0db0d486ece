// The block menu opened by "/" at the start of a line.

export type SlashItemId =
  | 'h1' | 'h2' | 'h3' | 'bullet' | 'numbered' | 'task' | 'quote' | 'code' | 'table' | 'spreadsheet'
  | 'diagram' | 'erd' | 'pagelink' | 'divider' | 'variable' | 'image'

export interface SlashItem {
  id: SlashItemId
  title: string
  glyph: string
  hint: string
  keywords: string
}

export const SLASH_ITEMS: readonly SlashItem[] = [
  { id: 'h1', title: 'Heading 1', glyph: 'H1', hint: 'Large heading', keywords: 'h1 heading title' },
  { id: 'h2', title: 'Heading 2', glyph: 'H2', hint: 'Medium heading', keywords: 'h2 heading subtitle' },
  { id: 'h3', title: 'Heading 3', glyph: 'H3', hint: 'Small heading', keywords: 'h3 heading' },
  { id: 'bullet', title: 'Bullet list', glyph: '•', hint: 'Unordered list', keywords: 'ul unordered list bullet' },
  { id: 'numbered', title: 'Numbered list', glyph: '1.', hint: 'Ordered list', keywords: 'ol ordered numbered list' },
  { id: 'task', title: 'Task list', glyph: '☑', hint: 'Checkboxes', keywords: 'todo task checkbox check' },
  { id: 'quote', title: 'Quote', glyph: '❝', hint: 'Blockquote', keywords: 'blockquote quote citation' },
  { id: 'code', title: 'Code block', glyph: '▦', hint: 'Fenced code', keywords: 'codeblock code fence pre' },
  { id: 'table', title: 'Table', glyph: '⊞', hint: '3 × 3 with header row', keywords: 'table grid' },
  {
    id: 'spreadsheet',
    title: 'Spreadsheet',
    glyph: '⊞',
    hint: '6 × 4 grid — supports =SUM(…)',
    keywords: 'spreadsheet sheet excel grid data csv formula',
  },
  {
    id: 'diagram',
    title: 'Diagram',
    glyph: '⧉',
    hint: 'Flowchart canvas — shapes + connectors',
    keywords: 'diagram flowchart drawio draw.io chart shapes canvas',
  },
  {
    id: 'erd',
    title: 'ER diagram',
    glyph: '⊟',
    hint: "Entities, fields, crow's-foot relations",
    keywords: 'erd entity relationship database schema table diagram',
  },
  {
    id: 'pagelink',
    title: 'Link to page',
    glyph: '[[',
    hint: 'A page, notebook or notebook page',
    keywords: 'link page notebook reference mention wiki internal',
  },
  { id: 'divider', title: 'Divider', glyph: '―', hint: 'Horizontal rule', keywords: 'hr horizontal rule divider separator' },
  { id: 'variable', title: 'Variable', glyph: '[x]', hint: 'Dynamic [variable] token', keywords: 'variable placeholder token field dynamic' },
  { id: 'image', title: 'Image', glyph: '🖼', hint: 'Gallery, or pick a file', keywords: 'image photo picture img gallery' },
]

/** Items whose title or keywords contain the query, case-insensitively, in menu order. */
export function filterSlashItems(query: string): SlashItem[] {
  const q = query.toLowerCase()
  return SLASH_ITEMS.filter((item) => item.title.toLowerCase().includes(q) || item.keywords.toLowerCase().includes(q))
}
