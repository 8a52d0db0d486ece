import { describe, expect, it } from 'vitest'
import { displayTitle, errorText, formatBytes, formatDateTime } from './format'

describe('formatBytes', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [120 * 1024, '120 KB'],
    [1.5 * 1024 * 1024, '1.5 MB'],
    [99.94 * 1024 * 1024, '99.9 MB'],
    [3 * 1024 ** 3, '3.0 GB'],
    [2048 * 1024 ** 4, '2048 TB'],
  ])('%d bytes → %s', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text)
  })
})

describe('formatDateTime', () => {
  it('joins the medium date and the two-digit time with a middle dot', () => {
    const shown = formatDateTime('2025-03-01T09:05:00Z', 'en-US')
    const local = new Date('2025-03-01T09:05:00Z')
    const day = local.toLocaleDateString('en-US', { year: 'numeric', month: 'short', day: 'numeric' })
    const hh = String(local.getHours()).padStart(2, '0')
    const mm = String(local.getMinutes()).padStart(2, '0')
    expect(shown.startsWith(`${day} · `)).toBe(true)
    expect(shown).toMatch(new RegExp(`${hh}:${mm}`))
  })

  it('shows an unparsable value unchanged and an empty one as nothing', () => {
    expect(formatDateTime('yesterday')).toBe('yesterday')
    expect(formatDateTime('')).toBe('')
  })
})

describe('errorText and displayTitle', () => {
  it('shows backend texts unchanged, error messages, and anything else as text', () => {
    expect(errorText('Note not found: x')).toBe('Note not found: x')
    expect(errorText(new Error('boom'))).toBe('boom')
    expect(errorText(42)).toBe('42')
  })

  it('shows a blank title as Untitled', () => {
    expect(displayTitle('')).toBe('Untitled')
    expect(displayTitle('   ')).toBe('Untitled')
    expect(displayTitle(' Plans ')).toBe(' Plans ')
  })
})
