import { expect, test } from 'vitest'
import { resizeBlock, withBlockSize } from './blockSize'
import { blankDiagram } from '../model'

test('resizing the block: sizes stay within 200–4000 by 120–3000; the left edge moves the offset between 0 and the right edge minus 200', () => {
  const start = { width: 600, height: 420, x: 100 }
  expect(resizeBlock(start, 'corner', 5000, -1000)).toEqual({ width: 4000, height: 120, x: 100 })
  expect(resizeBlock(start, 'bottom', 300, 3000)).toEqual({ width: 600, height: 3000, x: 100 })
  expect(resizeBlock(start, 'right', -900, 50)).toEqual({ width: 200, height: 420, x: 100 })
  expect(resizeBlock(start, 'left', -40, 0)).toEqual({ width: 640, height: 420, x: 60 })
  expect(resizeBlock(start, 'left', -500, 0)).toEqual({ width: 700, height: 420, x: 0 })
  expect(resizeBlock(start, 'left', 900, 0)).toEqual({ width: 200, height: 420, x: 500 })
  expect(withBlockSize({ ...blankDiagram(), x: 100 }, { width: 300, height: 200, x: 0 })).toEqual({ ...blankDiagram(), width: 300, height: 200 })
})
