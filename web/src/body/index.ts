// The note body format: one document model and one Markdown dialect shared by
// the editor, the importers, the exports and the tests.

import { Fragment, Slice, type Node as PMNode, type Schema } from '@tiptap/pm/model'
import { parseBody } from './markdown-reader'
import { serializeBody, writePlainText } from './markdown-writer'
import { bodySchema, endsWithEmptyParagraph } from './schema'

export { createBodyExtensions, bodySchema, endsWithEmptyParagraph, MAX_INDENT, SHAPE_VARIANTS } from './schema'
export type { BodyExtensionOptions, ShapeVariant } from './schema'
export { parseBody } from './markdown-reader'
export { serializeBody, imageGeometry } from './markdown-writer'
export { sanitizeBodyHtml } from './sanitize'
export { blankDiagram, normalizeDiagram, parseDiagram, writeDiagram, entityHeight } from '../diagrams/model'
export type { Diagram, DiagramShape, DiagramConnector } from '../diagrams/model'
export { CHART_KINDS, normalizeChartData, sampleChartData } from './chart-data'
export type { ChartData, ChartKind, ChartSeries } from './chart-data'

/** Anything that holds a document: a document node or an editor. */
export type DocSource = PMNode | { state: { doc: PMNode } }

function docOf(source: DocSource): PMNode {
  return 'state' in source ? source.state.doc : source
}

/** The Markdown body of a document or an editor, without trailing newlines. */
export function bodyMarkdown(source: DocSource): string {
  return serializeBody(docOf(source))
}

/** The ProseMirror JSON of a Markdown body (for `editor.commands.setContent`). */
export function parseBodyJSON(markdown: string, schema: Schema = bodySchema()): Record<string, unknown> {
  return parseBody(markdown, schema).toJSON() as Record<string, unknown>
}

/** The plain text for the clipboard: of a whole document, or of a copied slice. */
export function bodyToPlainText(source: DocSource | Slice, schema: Schema = bodySchema()): string {
  if ('openStart' in source) {
    const doc = schema.topNodeType.createAndFill(null, source.content) ?? schema.topNodeType.create(null, source.content)
    return writePlainText(doc)
  }
  return writePlainText(docOf(source))
}

/**
 * Pasted plain text, read as Markdown (pass the editor's schema): a slice open on both sides, so a
 * single line joins the text around the caret and several blocks merge with
 * the blocks they land between.
 */
export function pastedTextSlice(text: string, schema: Schema = bodySchema()): Slice {
  const doc = parseBody(text, schema)
  const blocks: PMNode[] = []
  doc.forEach((block) => {
    blocks.push(block)
  })
  // The empty paragraph that ends every page is the page's, not the pasted text's.
  if (blocks.length > 1 && endsWithEmptyParagraph(doc)) blocks.pop()
  return Slice.maxOpen(Fragment.from(blocks))
}
