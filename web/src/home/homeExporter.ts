// The home exporter: many pages at once, one file each in the Downloads folder.
// Loaded on first use (it brings markdown-it and the sanitiser with it).

import { sanitizeBodyHtml } from '../body/sanitize'
import { backend } from '../shell/backend'
import { fontStack, type ExportFormat } from '../shell/catalogues'
import { displayTitle, errorText } from '../shell/format'
import type { Note, NoteSummary } from '../shell/types'
import { renderPageHtml } from './exportRender'
import { isNotebook, type ExportOutcome } from './homeModel'

export type ExportProgress = (done: number, total: number) => void

interface PageRef {
  id: string
  title: string
}

/** Notebooks contribute their pages in page order, pages themselves; each page once. */
async function expandCards(cards: readonly NoteSummary[]): Promise<PageRef[]> {
  const seen = new Set<string>()
  const pages: PageRef[] = []
  const add = (page: NoteSummary) => {
    if (seen.has(page.id)) return
    seen.add(page.id)
    pages.push({ id: page.id, title: page.title })
  }
  for (const card of cards) {
    if (isNotebook(card)) for (const page of await backend.listFolderPages(card.id)) add(page)
    else add(card)
  }
  return pages
}

const PRINT_ID = 'home-print'
const IMAGE_WAIT_MS = 8000

function nextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()))
}

/** Every image of the element loaded or failed, or 8 s passed. */
function imagesSettled(element: HTMLElement): Promise<void> {
  const pending = Array.from(element.querySelectorAll('img')).filter((img) => !img.complete)
  const all = Promise.all(
    pending.map(
      (img) =>
        new Promise<void>((resolve) => {
          img.addEventListener('load', () => resolve(), { once: true })
          img.addEventListener('error', () => resolve(), { once: true })
        }),
    ),
  )
  return Promise.race([all.then(() => undefined), new Promise<void>((resolve) => setTimeout(resolve, IMAGE_WAIT_MS))])
}

/** Lays the page out in a hidden element that alone is printed, and asks the backend for the PDF. */
async function printPage(note: Note, assetsDir: string | null): Promise<string> {
  document.getElementById(PRINT_ID)?.remove()
  const element = document.createElement('div')
  element.id = PRINT_ID
  element.className = 'markdown-body'
  element.style.fontFamily = fontStack(note.font)
  element.innerHTML = sanitizeBodyHtml(renderPageHtml(note, 'pdf', assetsDir))
  document.body.appendChild(element)
  document.body.classList.add('home-printing')
  try {
    await imagesSettled(element)
    await nextFrame()
    await nextFrame()
    return await backend.exportPdf(displayTitle(note.title))
  } finally {
    document.body.classList.remove('home-printing')
    element.remove()
  }
}

async function exportPage(page: PageRef, format: ExportFormat, assetsDir: string | null, failures: ExportOutcome['failures']): Promise<string | null> {
  let title = page.title
  try {
    if (format === 'md') return await backend.exportNote(page.id)
    const note = await backend.getNote(page.id)
    title = note.title
    if (format === 'pdf') return await printPage(note, assetsDir)
    return await backend.exportDoc(displayTitle(note.title), renderPageHtml(note, 'doc', assetsDir))
  } catch (error) {
    failures.push({ title: displayTitle(title), error: errorText(error) })
    return null
  }
}

export async function exportFromHome(cards: readonly NoteSummary[], format: ExportFormat, onProgress: ExportProgress): Promise<ExportOutcome> {
  const pages = await expandCards(cards)
  // Without the assets folder only the pictures are missing from PDF and Word files.
  const assetsDir = format === 'md' ? null : await backend.getAssetsDir().catch(() => null)
  const outcome: ExportOutcome = { saved: [], failures: [] }
  for (let i = 0; i < pages.length; i++) {
    onProgress(i, pages.length)
    const path = await exportPage(pages[i], format, assetsDir, outcome.failures)
    if (path !== null) outcome.saved.push(path)
  }
  onProgress(pages.length, pages.length)
  return outcome
}
