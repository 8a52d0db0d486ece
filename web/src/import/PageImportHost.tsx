// The PDF question of imports into the open page. Mounted once by the editor screen.

import { Suspense, lazy } from 'react'
import { choosePdfMode, usePageImport } from './entry'

const PdfImportDialog = lazy(() => import('./PdfImportDialog'))

const CHOICES = {
  editable:
    'Added at the end of this page as editable text — headings, lists and bold/italic rebuilt, images kept as they look. Scans are read with OCR.',
  images: 'Each page as a screenshot added at the end of this page — identical look, not editable.',
}

export function PageImportHost() {
  const { pdf } = usePageImport()
  if (!pdf) return null
  return (
    <Suspense fallback={null}>
      <PdfImportDialog
        title="Import into page"
        fileName={pdf.file.name}
        descriptions={CHOICES}
        onChoose={(mode) => choosePdfMode(mode)}
        onCancel={() => choosePdfMode(null)}
      />
    </Suspense>
  )
}
