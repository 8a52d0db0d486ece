// An entity's text as the user edits it: the title, then one line per field written
// "PK name: type".

import type { DiagramField, DiagramShape, FieldKey } from './model'

export function fieldLine(field: DiagramField): string {
  const key = field.key ? `${field.key} ` : ''
  const type = field.type ? `: ${field.type}` : ''
  return `${key}${field.name}${type}`
}

export function entityToText(shape: Pick<DiagramShape, 'text' | 'fields'>): string {
  return [shape.text, ...(shape.fields ?? []).map(fieldLine)].join('\n')
}

/** Reads a field line: an optional leading PK or FK (any case), the name, and after the first ":" the type. */
export function parseFieldLine(line: string): DiagramField {
  let rest = line.trim()
  let key: FieldKey = ''
  const keyed = /^(pk|fk)(\s+|$)/i.exec(rest)
  if (keyed) {
    key = keyed[1].toUpperCase() as FieldKey
    rest = rest.slice(keyed[0].length)
  }
  const colon = rest.indexOf(':')
  if (colon < 0) return { key, name: rest.trim(), type: '' }
  return { key, name: rest.slice(0, colon).trim(), type: rest.slice(colon + 1).trim() }
}

/** The first line is the title, each further non-blank line a field. */
export function textToEntity(text: string): { text: string; fields: DiagramField[] } {
  const [title = '', ...lines] = text.split(/\r?\n/)
  return { text: title.trim(), fields: lines.filter((l) => l.trim() !== '').map(parseFieldLine) }
}
