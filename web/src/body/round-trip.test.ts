// @vitest-environment jsdom
import { describe, expect, test } from 'vitest'
import { parseBody } from './markdown-reader'
import { serializeBody } from './markdown-writer'
import { BodyGenerator } from './random-body'

const CORPUS = 1500

/** The first place where two JSON values differ, as a path and the two values. */
function firstDifference(a: unknown, b: unknown, path = '$'): string | null {
  if (typeof a !== typeof b || Array.isArray(a) !== Array.isArray(b) || a === null || b === null || typeof a !== 'object') {
    return JSON.stringify(a) === JSON.stringify(b) ? null : `${path}: ${JSON.stringify(a)} ≠ ${JSON.stringify(b)}`
  }
  const ra = a as Record<string, unknown>
  const rb = b as Record<string, unknown>
  for (const key of new Set([...Object.keys(ra), ...Object.keys(rb)])) {
    const found = firstDifference(ra[key], rb[key], `${path}.${key}`)
    if (found) return found
  }
  return null
}

describe('round trip over a generated corpus', () => {
  test(`parse(serialize(doc)) equals doc for ${CORPUS} seeded documents`, () => {
    const failures: string[] = []
    for (let seed = 1; seed <= CORPUS && failures.length < 3; seed++) {
      const doc = new BodyGenerator(seed).document()
      const markdown = serializeBody(doc)
      const back = parseBody(markdown)
      if (!back.eq(doc)) {
        failures.push(`seed ${seed}: ${firstDifference(doc.toJSON(), back.toJSON())}\n${markdown}`)
      } else if (serializeBody(back) !== markdown) {
        failures.push(`seed ${seed}: the second write differs`)
      }
    }
    expect(failures).toEqual([])
  }, 120_000)
})
