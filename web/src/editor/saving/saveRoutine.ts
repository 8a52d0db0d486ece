// The save routine: at most one "save_note" at a time; a save asked for meanwhile runs once
// afterwards, with whatever the page holds then.

export interface SaveHooks {
  isDeleting(): boolean
  titleBlank(): boolean
  isDirty(): boolean
  /** Sends the page as it is now; resolves when the backend has answered and the page adopted it. */
  send(): Promise<void>
  onTitleRequired(): void
  onStatus(status: 'saving' | 'saved' | 'error'): void
  onError(error: unknown): void
  cancelAutosave(): void
}

export class SaveRoutine {
  private running: Promise<boolean> | null = null
  private again = false

  constructor(private readonly hooks: SaveHooks) {}

  get isRunning(): boolean {
    return this.running !== null
  }

  /** Resolves true when the page is saved (or had nothing to save), false otherwise. */
  async save(byUser: boolean): Promise<boolean> {
    const h = this.hooks
    if (h.isDeleting()) return false
    if (h.titleBlank()) {
      if (byUser) h.onTitleRequired()
      return false
    }
    if (!h.isDirty()) {
      if (byUser) h.onStatus('saved')
      return true
    }
    if (this.running) {
      this.again = true
      // The user's wish is fulfilled once the follow-up save has run.
      return this.running.then(() => this.waitIdle()).then(() => !h.isDirty())
    }
    this.running = this.run()
    return this.running
  }

  /** Resolves once no save is running (used before deleting and leaving). */
  async waitIdle(): Promise<void> {
    while (this.running) await this.running
  }

  private async run(): Promise<boolean> {
    const h = this.hooks
    h.cancelAutosave()
    h.onStatus('saving')
    let ok = false
    try {
      await h.send()
      h.onStatus('saved')
      ok = true
    } catch (error) {
      h.onError(error)
      h.onStatus('error')
    }
    this.running = null
    if (this.again) {
      this.again = false
      if (!h.isDeleting()) await this.save(false)
    }
    return ok
  }
}
