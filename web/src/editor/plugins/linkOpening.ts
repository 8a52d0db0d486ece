// Following a link of the page: inside the application, or through the system's opener.

import { backend } from '../../shell/backend'
import { errorText } from '../../shell/format'
import { linkTarget } from './links'

export interface LinkOpeningContext {
  currentId: string | null
  openPage: (id: string, folder: string | null) => void
  openNotebook: (id: string) => void
  reportError: (message: string) => void
}

export async function openLink(href: string, context: LinkOpeningContext): Promise<void> {
  const target = linkTarget(href)
  if (target.kind === 'none') return
  if (target.kind === 'external') {
    try {
      await backend.openExternal(target.url)
    } catch (error) {
      context.reportError(`Couldn't open the link: ${errorText(error)}`)
    }
    return
  }
  if (target.id === context.currentId) return
  try {
    const note = await backend.getNote(target.id)
    if (note.kind === 'folder') context.openNotebook(note.id)
    else context.openPage(note.id, note.folder || null)
  } catch {
    context.reportError('That page or notebook no longer exists.')
  }
}
