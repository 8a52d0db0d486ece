// The Data tab: a spreadsheet to insert, a CSV or workbook to insert as a table, and the
// table tools, charts and formula help.

import type { Editor } from '@tiptap/core'
import { Suspense, lazy, useState } from 'react'
import { chainAfterSelection } from '../../editor/plugins/caret'
import { chooseFiles } from '../../editor/saving/pictures'
import { importTableAtCaret, TABLE_IMPORT_ACCEPT, type TableImportOutcome } from '../../import/entry'
import { CsvIcon, SpreadsheetIcon } from '../icons'
import { TabTitle, Tile, TileGrid } from './parts'

const DataTools = lazy(() => import('../../sheets/DataTools'))

export default function DataTab({ editor, compact }: { editor: Editor; compact: boolean }) {
  const [outcome, setOutcome] = useState<TableImportOutcome | null>(null)
  const [importing, setImporting] = useState(false)

  const importCsv = async () => {
    const [file] = await chooseFiles(TABLE_IMPORT_ACCEPT, false)
    if (!file) return
    setImporting(true)
    setOutcome(await importTableAtCaret(editor, file))
    setImporting(false)
  }

  return (
    <div data-testid="data-panel">
      <TabTitle>Data &amp; Analytics</TabTitle>
      <div onMouseDown={(event) => event.preventDefault()}>
        <TileGrid compact={compact}>
          <Tile
            icon={<SpreadsheetIcon />}
            label="Spreadsheet"
            title="Insert a spreadsheet (editable grid with a header row)"
            onClick={() => chainAfterSelection(editor).insertTable({ rows: 6, cols: 4, withHeaderRow: true }).run()}
            compact={compact}
          />
          <Tile
            icon={<CsvIcon />}
            label={importing ? 'Importing…' : 'Import CSV'}
            title="Insert a CSV/TSV file as a table (first row becomes the header)"
            onClick={() => void importCsv()}
            disabled={importing}
            compact={compact}
          />
        </TileGrid>
      </div>
      {outcome?.info && (
        <p role="status" className="mt-2 text-xs text-slate-600 dark:text-slate-300" data-testid="csv-info">
          {outcome.info}
        </p>
      )}
      {outcome?.error && (
        <p role="alert" className="mt-2 text-xs text-red-700 dark:text-red-400" data-testid="csv-error">
          {outcome.error}
        </p>
      )}
      <Suspense fallback={null}>
        <DataTools editor={editor} compact={compact} />
      </Suspense>
    </div>
  )
}
