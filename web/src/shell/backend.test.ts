import { describe, expect, it } from 'vitest'
import { createBackendClient } from './backend'
import { argumentRecord, type InvokeOptions } from './transport'

const COMMANDS = [
  'list_notes', 'search_notes', 'get_subjects', 'get_note', 'save_note', 'delete_note', 'rename_note',
  'set_pinned', 'set_favorite', 'set_view_state', 'list_folder_pages', 'set_folder_page', 'set_page_order',
  'find_backlinks', 'get_link_graph', 'load_graph_layout', 'save_graph_layout', 'rebuild_index_command',
  'list_trash', 'preview_trash_item', 'restore_trash_item', 'delete_trash_item', 'empty_trash',
  'save_asset', 'save_asset_raw', 'get_assets_dir', 'list_assets', 'delete_asset', 'get_storage_usage',
  'delete_signature', 'export_pdf', 'export_note', 'export_doc', 'ocr_image', 'check_for_update',
  'download_update', 'install_update', 'get_backgrounds', 'set_background', 'clear_background',
  'get_autostart', 'set_autostart', 'save_preferences', 'open_new_window', 'open_external',
]
/** Commands the app has beyond those 45. */
const FURTHER_COMMANDS = ['list_page_history', 'get_page_version', 'restore_page_version', 'get_sync_status', 'sync_now', 'set_sync_password', 'search_text']

interface Sent {
  command: string
  args: Record<string, unknown>
  options?: InvokeOptions
}

function recordingClient() {
  const sent: Sent[] = []
  const client = createBackendClient(async (command, args, options) => {
    sent.push({ command, args: argumentRecord(args), options })
    return null
  })
  return { client, sent }
}

describe('BackendClient', () => {
  it('has one function for each of the 45 commands and the further ones', async () => {
    const { client, sent } = recordingClient()
    const bytes = new Uint8Array([1, 2])
    // Every function called once with plausible arguments.
    await Promise.all(
      Object.values(client).map((fn) => (fn as (...a: unknown[]) => Promise<unknown>)('x', bytes, 'y', 'z', 0)),
    )
    expect(COMMANDS).toHaveLength(45)
    expect(sent.map((s) => s.command).sort()).toEqual([...COMMANDS, ...FURTHER_COMMANDS].sort())
  })

  it.each<[string, (c: ReturnType<typeof createBackendClient>) => Promise<unknown>, Record<string, unknown>]>([
    ['search_notes', (c) => c.searchNotes('exam', ['physics'], ['year 2']), { text: 'exam', tags: ['physics'], subjects: ['year 2'] }],
    ['save_note', (c) => c.saveNote({ title: 'T', kind: 'folder' }), { input: { title: 'T', kind: 'folder' } }],
    ['set_view_state', (c) => c.setViewState('n', true, false, 'links', 12), { id: 'n', wrap: true, preview: false, sidebar: 'links', cursor: 12 }],
    ['set_page_order', (c) => c.setPageOrder('nb', ['a', 'b']), { folder: 'nb', ids: ['a', 'b'] }],
    ['save_asset', (c) => c.saveAsset(new Uint8Array([0, 255]), 'png'), { data: [0, 255], ext: 'png' }],
    ['save_asset', (c) => c.saveAsset(new Uint8Array([7]).buffer, 'png', 'sig', 'signatures'), { data: [7], ext: 'png', name: 'sig', subdir: 'signatures' }],
    ['list_assets', (c) => c.listAssets(null), {}],
    ['set_background', (c) => c.setBackground('home', new Uint8Array([9]), 'jpg'), { slot: 'home', data: [9], ext: 'jpg' }],
    ['export_doc', (c) => c.exportDoc('Title', '<p>x</p>'), { title: 'Title', html: '<p>x</p>' }],
    ['save_preferences', (c) => c.savePreferences({ 'vederuzo:zoom': '1.1' }), { prefs: { 'vederuzo:zoom': '1.1' } }],
    ['search_text', (c) => c.searchText('exam notes'), { query: 'exam notes', limit: null }],
    ['search_text', (c) => c.searchText('exa', 5), { query: 'exa', limit: 5 }],
    ['open_external', (c) => c.openExternal('https://example.org'), { url: 'https://example.org' }],
    ['restore_page_version', (c) => c.restorePageVersion('n', 'abc'), { id: 'n', version: 'abc' }],
  ])('%s sends its named arguments, leaving absent ones out', async (command, run, args) => {
    const { client, sent } = recordingClient()
    await run(client)
    expect(sent).toHaveLength(1)
    expect(sent[0].command).toBe(command)
    expect(sent[0].args).toEqual(args)
  })

  it('sends save_asset_raw as a raw body with the extension header', async () => {
    const { client, sent } = recordingClient()
    const data = new Uint8Array([1, 2, 3])
    await client.saveAssetRaw(data, 'webm')
    expect(sent[0].options).toEqual({ rawBody: data, headers: { 'x-ext': 'webm' } })
  })
})
