// The one place that knows how a command reaches the backend: POST /ipc/<command> on the
// loopback server that served the page, authorised by the token it injected.

declare global {
  interface Window {
    __DUZARER_TOKEN__?: string
    __DUZARER_WINDOW__?: string
    __DUZARER_PREFS__?: Record<string, unknown> | null
  }
}

export interface InvokeOptions {
  /** Raw bytes sent as the body instead of a JSON record ("save_asset_raw"). */
  rawBody?: Uint8Array
  /** Extra request headers ("x-ext"). */
  headers?: Record<string, string>
  /** Lets the request outlive the page (a flush while the page is being closed). */
  keepalive?: boolean
}

export type Invoke = (command: string, args: Record<string, unknown>, options?: InvokeOptions) => Promise<unknown>

/** Drops members whose value is absent, so the backend sees them as missing. */
export function argumentRecord(args: Record<string, unknown>): Record<string, unknown> {
  const record: Record<string, unknown> = {}
  for (const [name, value] of Object.entries(args)) {
    if (value !== undefined) record[name] = value
  }
  return record
}

async function readReply(response: Response): Promise<unknown> {
  const text = await response.text()
  try {
    return JSON.parse(text) as unknown
  } catch {
    // Only the transport's own refusals (401, 403) come back as plain text.
    return undefined
  }
}

export const httpInvoke: Invoke = async (command, args, options = {}) => {
  const headers: Record<string, string> = {
    'X-Duzarer-Token': window.__DUZARER_TOKEN__ ?? '',
    'X-Duzarer-Window': window.__DUZARER_WINDOW__ ?? 'main',
    ...options.headers,
  }
  let body: BodyInit
  if (options.rawBody) {
    headers['Content-Type'] = 'application/octet-stream'
    body = new Blob([options.rawBody as BlobPart])
  } else {
    headers['Content-Type'] = 'application/json'
    body = JSON.stringify(argumentRecord(args))
  }
  let response: Response
  try {
    response = await fetch(`/ipc/${command}`, { method: 'POST', headers, body, keepalive: options.keepalive })
  } catch (e) {
    throw new Error(`Couldn't reach Duzarer's backend: ${e instanceof Error ? e.message : String(e)}`)
  }
  const reply = await readReply(response)
  if (response.ok) return reply === undefined ? null : reply
  // A failed command answers with the one sentence the page shows.
  if (typeof reply === 'string') throw reply
  throw new Error(`Duzarer's backend refused the request (${response.status} ${response.statusText}).`.replace(' )', ')'))
}
