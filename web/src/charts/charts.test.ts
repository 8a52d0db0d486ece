import { describe, expect, test } from 'vitest'
import { sampleChartData } from '../body/chart-data'
import { addColumn, addRow, dataOfGrid, deleteColumn, gridOfData, pasteCells } from './dataGrid'
import { axisNumber, cutLabel, drawChart, niceMax } from './geometry'
import { chartNumber, tableChartData } from './tableData'

describe('chart drawing', () => {
  test.each([
    [0, 1], [-3, 1], [0.3, 0.5], [1, 1], [3, 5], [11, 20], [100, 100], [101, 200], [5001, 10000],
  ])('the nice maximum of %d is %d', (value, nice) => expect(niceMax(value)).toBe(nice))

  test('axis numbers and labels', () => {
    expect([0, 2.5, 40, 1000, 1500, 12345].map(axisNumber)).toEqual(['0', '2.5', '40', '1k', '1.5k', '12.3k'])
    expect(cutLabel('abcdefghij')).toBe('abcdefghij')
    expect(cutLabel('abcdefghijk')).toBe('abcdefghi…')
  })

  test('bars share 70 % of each band, start 15 % into it and are one unit narrower than their share', () => {
    const rects = drawChart('bar', sampleChartData()).shapes.filter((s) => s.kind === 'rect')
    const band = 424 / 4
    const share = (band * 0.7) / 2
    expect(rects[0]).toMatchObject({ x: 44 + band * 0.15, width: Math.round((share - 1) * 100) / 100 })
    expect(rects[4]).toMatchObject({ x: Math.round((44 + band * 0.15 + share) * 100) / 100 })
    // 4 of a nice maximum of 10 over 242 units.
    expect(rects[0]).toMatchObject({ y: 254 - 96.8, height: 96.8 })
  })

  test('pie and donut use the first series, clockwise from the top; one series has no legend elsewhere', () => {
    const pie = drawChart('pie', { labels: ['a', 'b'], series: [{ name: 's', values: [1, -5] }] })
    const slices = pie.shapes.filter((s) => s.kind === 'path')
    expect(slices).toHaveLength(1)
    expect(slices[0]).toMatchObject({ d: expect.stringMatching(/^M240 14 A126 126 0 1 1 /) })
    expect(pie.legend.map((l) => l.name)).toEqual(['a', 'b'])
    expect(drawChart('line', { labels: ['a'], series: [{ name: 's', values: [1] }] }).legend).toEqual([])
    expect(drawChart('radar', { labels: [], series: [] }).shapes.some((s) => s.kind === 'text' && s.text === 'No data')).toBe(true)
  })
})

describe('chart data', () => {
  test('from a table: first row names series, first column labels, other cells read as numbers', () => {
    expect(tableChartData([['', 'Sales', ''], [' Q1 ', '$1,200', 'x'], ['Q2', '3.5%', '']])).toEqual({
      labels: ['Q1', 'Q2'],
      series: [{ name: 'Sales', values: [1200, 3.5] }, { name: 'Series 2', values: [0, 0] }],
    })
    expect(tableChartData([['a', 'b']])).toBeNull()
    expect(tableChartData([['a'], ['b']])).toBeNull()
    expect(chartNumber('1e3 units')).toBe(1000)
  })

  test('the editor grid: new rows and series, pasted cells growing the grid, the top-left cell kept', () => {
    let grid = gridOfData({ labels: [], series: [] })
    expect(grid).toEqual([['Label', 'Series 1'], ['Item 1', '0']])
    grid = addColumn(addRow(grid))
    expect(grid).toEqual([['Label', 'Series 1', 'Series 2'], ['Item 1', '0', '0'], ['Item 2', '0', '0']])
    expect(deleteColumn(deleteColumn(grid, 2), 1)).toEqual([['Label', 'Series 1'], ['Item 1', '0'], ['Item 2', '0']])
    grid = pasteCells(grid, 0, 0, [['x', 'A', 'B', 'C'], ['Jan', '1', '2', '3'], ['Feb', '4', '5', '6'], ['Mar', '7', '8', '9']])
    expect(grid[0]).toEqual(['Label', 'A', 'B', 'C'])
    expect(dataOfGrid(grid)).toEqual({
      labels: ['Jan', 'Feb', 'Mar'],
      series: [{ name: 'A', values: [1, 4, 7] }, { name: 'B', values: [2, 5, 8] }, { name: 'C', values: [3, 6, 9] }],
    })
  })
})
