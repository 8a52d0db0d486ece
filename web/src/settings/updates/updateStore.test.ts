import { describe, expect, it } from 'vitest'
import type { DownloadProgress, UpdateCheck } from '../../shell/types'
import { UpdateStore, type UpdateClient, type UpdateState } from './updateStore'
import { downloadAddress, megabytes, percentReceived, statusLine, updateButton } from './updateTexts'

// The backend of this copy never downloads (it cannot install updates), so the download and
// install paths are driven here by a client whose answers the test releases by hand.
function deferred<T>() {
  let resolve!: (value: T) => void
  let reject!: (error: unknown) => void
  const promise = new Promise<T>((res, rej) => {
    resolve = res
    reject = rej
  })
  return { promise, resolve, reject }
}

function fakeClient() {
  const calls = { check: 0, download: 0, install: 0 }
  let check = deferred<UpdateCheck>()
  let download = deferred<null>()
  let install = deferred<null>()
  let progress: ((p: DownloadProgress) => void) | null = null
  const client: UpdateClient = {
    checkForUpdate: () => {
      calls.check++
      return check.promise
    },
    downloadUpdate: (onProgress) => {
      calls.download++
      progress = onProgress
      return download.promise
    },
    installUpdate: () => {
      calls.install++
      return install.promise
    },
  }
  return {
    client,
    calls,
    answerCheck: (result: Partial<UpdateCheck>) =>
      check.resolve({
        currentVersion: '1.1.0',
        latestVersion: '1.1.0',
        updateAvailable: false,
        size: 0,
        canInstall: false,
        downloadUrl: null,
        ...result,
      }),
    failCheck: (error: unknown) => check.reject(error),
    progress: (received: number, total: number) => progress?.({ received, total }),
    finishDownload: () => download.resolve(null),
    failInstall: (error: unknown) => install.reject(error),
    reset: () => {
      check = deferred()
      download = deferred()
      install = deferred()
    },
  }
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0))

function recording(store: UpdateStore) {
  const seen: UpdateState[] = []
  store.subscribe(() => seen.push(store.getState()))
  return seen
}

describe('UpdateStore', () => {
  it('reports the latest version, or the manual download with its address', async () => {
    const fake = fakeClient()
    const store = new UpdateStore(fake.client)
    const seen = recording(store)
    const done = store.check()
    expect(store.getState()).toEqual({ kind: 'checking' })
    fake.answerCheck({ latestVersion: '1.1.0' })
    await done
    expect(seen).toEqual([{ kind: 'checking' }, { kind: 'latest', version: '1.1.0' }])

    fake.reset()
    const again = store.check()
    fake.answerCheck({ latestVersion: '1.2.0', updateAvailable: true, downloadUrl: 'https://kel-vara.com/d/1.2.0' })
    await again
    expect(store.getState()).toEqual({ kind: 'manual', version: '1.2.0', url: 'https://kel-vara.com/d/1.2.0' })
    expect(fake.calls.download).toBe(0)
  })

  it('downloads an installable update with progress, ignores a second check meanwhile, then is ready', async () => {
    const fake = fakeClient()
    const store = new UpdateStore(fake.client)
    const done = store.check()
    fake.answerCheck({ latestVersion: '2.0.0', updateAvailable: true, canInstall: true, size: 10_485_760 })
    await settle()
    expect(store.getState()).toEqual({ kind: 'downloading', version: '2.0.0', received: 0, total: 10_485_760 })

    await store.check()
    expect(fake.calls.check).toBe(1)

    fake.progress(5_242_880, 10_485_760)
    expect(store.getState()).toEqual({ kind: 'downloading', version: '2.0.0', received: 5_242_880, total: 10_485_760 })
    expect(statusLine(store.getState())).toBe(
      'Downloading version 2.0.0… 50% (5.0 MB of 10.0 MB). You can keep working.',
    )
    fake.finishDownload()
    await done
    expect(store.getState()).toEqual({ kind: 'ready', version: '2.0.0' })
    fake.progress(10_485_760, 10_485_760)
    expect(store.getState().kind).toBe('ready')
  })

  it('ends a failed check in the error state, and a refused install back in ready with the reason', async () => {
    const fake = fakeClient()
    const store = new UpdateStore(fake.client)
    let done = store.check()
    fake.failCheck("Couldn't reach the update server. Check your internet connection and try again.")
    await done
    expect(store.getState()).toEqual({
      kind: 'error',
      message: "Couldn't reach the update server. Check your internet connection and try again.",
    })

    for (const silent of [new Error(''), '  ', undefined]) {
      fake.reset()
      done = store.check()
      fake.failCheck(silent)
      await done
      expect(store.getState()).toEqual({ kind: 'error', message: 'Something went wrong.' })
    }

    // Installing is only possible once a download is ready.
    await store.install()
    expect(fake.calls.install).toBe(0)

    fake.reset()
    done = store.check()
    fake.answerCheck({ latestVersion: '2.0.0', updateAvailable: true, canInstall: true, size: 100 })
    await settle()
    fake.finishDownload()
    await done
    const installing = store.install()
    expect(store.getState()).toEqual({ kind: 'installing', version: '2.0.0' })
    fake.failInstall('Close your other Duzarer windows first, then try again.')
    await installing
    expect(store.getState()).toEqual({
      kind: 'ready',
      version: '2.0.0',
      note: 'Close your other Duzarer windows first, then try again.',
    })
  })
})

describe('update texts', () => {
  it('gives each state its status line and button', () => {
    const cases: [UpdateState, string, string, boolean][] = [
      [{ kind: 'idle' }, 'Checks kel-vara.com and downloads the newest version in the background.', 'Get latest version', true],
      [{ kind: 'checking' }, 'Checking for a new version…', 'Checking…', false],
      [{ kind: 'latest', version: '1.1.0' }, "You're on the latest version (1.1.0).", 'Get latest version', true],
      [
        { kind: 'manual', version: '1.2.0', url: null },
        "Version 1.2.0 is available. This copy of Duzarer can't update itself, so download it from kel-vara.com.",
        'Open download page',
        true,
      ],
      [
        { kind: 'downloading', version: '1.2.0', received: 0, total: 0 },
        'Downloading version 1.2.0… 0% (0.0 MB of 0.0 MB). You can keep working.',
        'Downloading…',
        false,
      ],
      [{ kind: 'ready', version: '1.2.0' }, 'Version 1.2.0 is downloaded. Duzarer will close, update, and reopen.', 'Restart to update', true],
      [{ kind: 'installing', version: '1.2.0' }, 'Starting the installer…', 'Updating…', false],
      [{ kind: 'error', message: 'No way.' }, 'No way.', 'Try again', true],
    ]
    for (const [state, line, label, enabled] of cases) {
      expect(statusLine(state)).toBe(line)
      expect(updateButton(state).label).toBe(label)
      expect(updateButton(state).action !== null).toBe(enabled)
    }
  })

  it('rounds sizes to one decimal of a megabyte and percentages to whole numbers', () => {
    expect(megabytes(1_572_864)).toBe('1.5 MB')
    expect(megabytes(52_428)).toBe('0.0 MB')
    expect(percentReceived(1, 3)).toBe(33)
    expect(percentReceived(2, 3)).toBe(67)
    expect(percentReceived(5, 0)).toBe(0)
  })

  it('opens the address the server gave, else the vendor download page', () => {
    expect(downloadAddress({ kind: 'manual', version: '2', url: 'https://kel-vara.com/get/2' })).toBe('https://kel-vara.com/get/2')
    expect(downloadAddress({ kind: 'manual', version: '2', url: null })).toBe('https://kel-vara.com/download')
  })
})
