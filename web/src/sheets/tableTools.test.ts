import { describe, expect, test } from 'vitest'
import { aggregateRow, sortedRowOrder, toCsv } from './tableTools'

const column = (...cells: string[]) => cells.map((c) => [c])
const sortedColumn = (cells: string[], descending = false) => sortedRowOrder(column(...cells), 0, descending).map((i) => cells[i])

describe('sorting rows by a column', () => {
  test('numbers (with their signs) before texts, empties last', () => {
    expect(sortedColumn(['10', '9', '$5', '', 'apple'])).toEqual(['$5', '9', '10', 'apple', ''])
  })

  test('descending reverses the order but keeps empties last', () => {
    expect(sortedColumn(['10', '9', '$5', '', 'apple'], true)).toEqual(['apple', '10', '9', '$5', ''])
  })

  test('numbers before dates before texts; dates by time; texts naturally and ignoring case', () => {
    expect(sortedColumn(['item 10', 'Item 9', '2024-03-01', '(3)', 'Jan 5, 2024', 'zebra', '1,000'])).toEqual([
      '(3)',
      '1,000',
      'Jan 5, 2024',
      '2024-03-01',
      'Item 9',
      'item 10',
      'zebra',
    ])
  })

  test('equal values keep their order', () => {
    const rows = [['b', '1'], ['a', '2'], ['B', '3'], ['a', '4']]
    expect(sortedRowOrder(rows, 0, false)).toEqual([1, 3, 0, 2])
    expect(sortedRowOrder(rows, 0, true)).toEqual([0, 2, 1, 3])
  })
})

describe('total and average rows', () => {
  test.each([
    ['sum', [['Q1', '10%', '$1,200'], ['Q2', '20%', '$300']], ['Total', '30%', '$1500']],
    ['average', [['Q1', '10%', '$1,200'], ['Q2', '20%', '$300']], ['Average', '15%', '$750']],
    ['sum', [['1', 'x', '$1'], ['2', '', '€1'], ['', 'y', '']], ['3', '', '2']],
    ['average', [['1'], ['2'], ['2']], ['1.6667']],
    ['sum', [['0.1', '(5)'], ['0.2', '$2']], ['0.3', '-3']],
    ['sum', [['a', '-$5'], ['b', '-$7']], ['Total', '-$12']],
  ] as const)('%s of %j', (kind, rows, expected) => {
    expect(aggregateRow(rows.map((r) => [...r]), kind)).toEqual(expected)
  })

  test('a table without numbers has nothing to aggregate', () => {
    expect(aggregateRow([['a', 'b'], ['c', '']], 'sum')).toBeNull()
  })
})

test('CSV quotes fields with quotes, commas and line breaks', () => {
  expect(toCsv([['Name', 'Note'], ['a, b', 'say "hi"'], ['two\nlines', '3']])).toBe('Name,Note\n"a, b","say ""hi"""\n"two\nlines",3')
})
