import { describe, expect, test } from 'vitest'
import { parseCellValue } from './cellValue'
import { formatDate, parseDate } from './dates'
import { evaluateFormula, evaluateTable } from './evaluate'
import { FUNCTIONS } from './functions'
import { columnName, parseRef } from './refs'

// A small sheet the cases below refer to (row 1 is the header row):
//      A        B       C        D
// 1  Item     Qty     Price    Note
// 2  10       1       apple    $1,200
// 3  20       2       pear     50%
// 4  30       word    Apple    (5)
// 5  40                        2024-03-05
// 6  7        5       x
const SHEET = [
  ['Item', 'Qty', 'Price', 'Note'],
  ['10', '1', 'apple', '$1,200'],
  ['20', '2', 'pear', '50%'],
  ['30', 'word', 'Apple', '(5)'],
  ['40', '', '', '2024-03-05'],
  ['7', '5', 'x', ''],
]

const cases: [formula: string, shown: string][] = [
  // The examples every spreadsheet user tries first
  ['=SUM(B2:B5)', '3'],
  ['=AVERAGE(C3:C4)', '#DIV/0!'],
  ['=FOO(1)', '#NAME?'],
  ['=1/0', '#DIV/0!'],
  ['="a"&1.5', 'a1.5'],
  ['=2^3^2', '512'],
  ['=-2^2', '4'],
  ['=10%', '0.1'],
  ['=ROUND(2.5)', '3'],
  ['=ROUND(-2.5)', '-2'],
  ['=VLOOKUP(25, A2:B5, 2)', '2'],
  ['=COUNTIF(A2:A6, ">=5")', '5'],
  ['=COUNTIF(B2:B6, ">=5")', '1'],
  // Tokens and grammar
  ['= 1 + 2 * 3', '7'],
  ['=(1+2)*3', '9'],
  ['=.5*4', '2'],
  ['=1e3+1', '1001'],
  ['=2^-1', '0.5'],
  ['=-2%', '-0.02'],
  ['=50%%', '0.005'],
  ['="say ""hi"""', 'say "hi"'],
  ['=1<2', 'TRUE'],
  ['=2<>2', 'FALSE'],
  ['="B"="b"', 'TRUE'],
  ['=1<"a"', 'TRUE'],
  ['="z"<TRUE', 'TRUE'],
  ['=1+2&3', '33'],
  ['=1=1=TRUE', 'TRUE'],
  ['=$A$2+A$3', '30'],
  ['=a2*2', '20'],
  ['=TRUE+1', '2'],
  ['=PI', '3.141593'],
  ['=1/3', '0.333333'],
  ['=0.1+0.2', '0.3'],
  ['=1+', '#VALUE!'],
  ['=(1', '#VALUE!'],
  ['=1 2', '#VALUE!'],
  ['=1#2', '#VALUE!'],
  ['="open', '#VALUE!'],
  ['=SUM(A1:5)', '#REF!'],
  ['=BOGUS', '#NAME?'],
  ['=A1:B2', '#VALUE!'],
  ['=A2:A2', '10'],
  ['="x"+1', '#VALUE!'],
  ['=D2+1', '1201'],
  ['=D3*2', '100'],
  ['=D4', '-5'],
  ['=D5', '2024-03-05'],
  ['=Z99', ''],
  ['=Z99+1', '1'],
  ['="5%"*2', '0.1'],
  ['=" "+1', '1'],
  ['=LOG10(100)', '2'],
  // Aggregates
  ['=SUM(1, "2", TRUE)', '4'],
  ['=SUM(C2:C6)', '0'],
  ['=SUM(A2:A6, 100)', '207'],
  ['=SUM(D2:D4)', '1245'],
  ['=PRODUCT(A2:A3)', '200'],
  ['=PRODUCT(C2:C3)', '0'],
  ['=AVERAGE(A2:A6)', '21.4'],
  ['=AVG(1,2)', '1.5'],
  ['=COUNT(A1:D6)', '11'],
  ['=COUNT(1, "x", "2", 1/0)', '2'],
  ['=COUNTA(A1:D6)', '21'],
  ['=COUNTBLANK(A1:D6)', '3'],
  ['=MIN(A2:A6)', '7'],
  ['=MAX(C2:C6)', '0'],
  ['=MEDIAN(A2:A6)', '20'],
  ['=MEDIAN(1,2,3,4)', '2.5'],
  ['=MEDIAN(C2:C3)', '#DIV/0!'],
  ['=MODE(1,2,2,3,3)', '2'],
  ['=MODE(1,2,3)', '#N/A'],
  ['=STDEV(2,4,4,4,5,5,7,9)', '2.13809'],
  ['=VAR(1,2,3,4)', '1.666667'],
  ['=STDEV(1)', '#DIV/0!'],
  ['=LARGE(A2:A6, 2)', '30'],
  ['=SMALL(A2:A6, 1)', '7'],
  ['=SMALL(A2:A6, 6)', '#N/A'],
  ['=LARGE(A2:A6, 0)', '#N/A'],
  ['=SUMIF(A2:A6, ">15")', '90'],
  ['=SUMIF(C2:C6, "apple", A2:A6)', '40'],
  ['=SUMIF(C2:C6, "<>apple", A2:A6)', '67'],
  ['=COUNTIF(C2:C6, "APPLE")', '2'],
  ['=COUNTIF(B2:B6, "<>2")', '4'],
  ['=COUNTIF(A2:A6, 20)', '1'],
  ['=COUNTIF(A2:A6, "<x")', '0'],
  ['=AVERAGEIF(A2:A6, "<25")', '12.333333'],
  ['=AVERAGEIF(A2:A6, ">100")', '#DIV/0!'],
  ['=SUMPRODUCT(A2:A3, B2:B3)', '50'],
  ['=SUMPRODUCT(A2:A4, B2:B4)', '50'],
  ['=SUMPRODUCT(A2:A3, B2:B4)', '#VALUE!'],
  // Numbers
  ['=ABS(-3)', '3'],
  ['=EXP(1)', '2.718282'],
  ['=SIGN(-0.5)', '-1'],
  ['=INT(-2.5)', '-3'],
  ['=SQRT(16)', '4'],
  ['=SQRT(-1)', '#VALUE!'],
  ['=LN(0)', '#VALUE!'],
  ['=LOG(8, 2)', '3'],
  ['=LOG(1000)', '3'],
  ['=LOG(5, 1)', '#VALUE!'],
  ['=TRUNC(-2.7)', '-2'],
  ['=TRUNC(3.14159, 2)', '3.14'],
  ['=ROUND(1.005, 2)', '1.01'],
  ['=ROUND(1234, -2)', '1200'],
  ['=ROUNDUP(1.21, 1)', '1.3'],
  ['=ROUNDUP(-1.21, 1)', '-1.3'],
  ['=ROUNDUP(0.1+0.2, 1)', '0.3'],
  ['=ROUNDDOWN(-1.29, 1)', '-1.2'],
  ['=CEILING(2.1)', '3'],
  ['=CEILING(7, 5)', '10'],
  ['=CEILING(7, 0)', '0'],
  ['=FLOOR(7, 5)', '5'],
  ['=FLOOR(7, 0)', '#DIV/0!'],
  ['=MOD(-3, 2)', '1'],
  ['=MOD(3, -2)', '-1'],
  ['=MOD(3, 0)', '#DIV/0!'],
  ['=POWER(2, 10)', '1024'],
  ['=PI()', '3.141593'],
  ['=EXP(1000)', '#DIV/0!'],
  // Logic
  ['=IF(A2>5, "big", "small")', 'big'],
  ['=IF(A2>50, "big")', 'FALSE'],
  ['=IF(TRUE)', '#VALUE!'],
  ['=IF(1, 2, 1/0)', '2'],
  ['=IF("maybe", 1, 2)', '#VALUE!'],
  ['=AND(1, TRUE, "true")', 'TRUE'],
  ['=OR(0, FALSE, "")', 'FALSE'],
  ['=XOR(TRUE, TRUE, TRUE)', 'TRUE'],
  ['=NOT(0)', 'TRUE'],
  ['=TRUE()', 'TRUE'],
  ['=FALSE()', 'FALSE'],
  ['=IFERROR(1/0, "none")', 'none'],
  ['=IFERROR(FOO(), 1)', '1'],
  ['=IFERROR(5, 1)', '5'],
  ['=ISBLANK(B5)', 'TRUE'],
  ['=ISBLANK(A5)', 'FALSE'],
  ['=ISNUMBER(D2)', 'TRUE'],
  ['=ISNUMBER(C2)', 'FALSE'],
  ['=ISTEXT(C2)', 'TRUE'],
  ['=ISTEXT(B5)', 'FALSE'],
  ['=ISERROR(1/0)', 'TRUE'],
  ['=ISERROR(1)', 'FALSE'],
  // Text
  ['=CONCATENATE("a", 1, TRUE)', 'a1TRUE'],
  ['=CONCAT(A2:A3, "!")', '1020!'],
  ['=TEXTJOIN("-", TRUE, C2:C6)', 'apple-pear-Apple-x'],
  ['=TEXTJOIN("-", FALSE, B4:B6)', 'word--5'],
  ['=TEXTJOIN("-", TRUE)', '#VALUE!'],
  ['=LEFT("hello")', 'h'],
  ['=LEFT("hello", 3)', 'hel'],
  ['=RIGHT("hello", 2)', 'lo'],
  ['=RIGHT("hello", 0)', ''],
  ['=LEFT("hello", -1)', '#VALUE!'],
  ['=MID("hello", 2, 3)', 'ell'],
  ['=MID("hello", 0, 1)', '#VALUE!'],
  ['=LEN("héllo")', '5'],
  ['=LOWER("ABC")', 'abc'],
  ['=UPPER("abc")', 'ABC'],
  ['=PROPER("hELLO wORLD-wide")', 'Hello World-Wide'],
  ['=TRIM("  a   b  ")', 'a b'],
  ['=REPT("ab", 3)', 'ababab'],
  ['=REPT("ab", 100000)', '#VALUE!'],
  ['=SUBSTITUTE("a-b-c", "-", "+")', 'a+b+c'],
  ['=SUBSTITUTE("a-b-c", "", "+")', 'a-b-c'],
  ['=SUBSTITUTE("a-b-c", "-", "+", 2)', 'a-b+c'],
  ['=REPLACE("abcdef", 2, 3, "X")', 'aXef'],
  ['=FIND("b", "abcb")', '2'],
  ['=FIND("b", "abcb", 3)', '4'],
  ['=FIND("B", "abc")', '#VALUE!'],
  ['=SEARCH("B", "abc")', '2'],
  ['=EXACT("a", "A")', 'FALSE'],
  ['=VALUE("1,234.5")', '1234.5'],
  ['=VALUE("abc")', '#VALUE!'],
  ['=CHAR(65)', 'A'],
  ['=CODE("A")', '65'],
  ['=CODE("")', '#VALUE!'],
  // Lookups
  ['=VLOOKUP(20, A2:C6, 3, FALSE)', 'pear'],
  ['=VLOOKUP(25, A2:C6, 3, FALSE)', '#N/A'],
  ['=VLOOKUP(5, A2:C6, 2)', '#N/A'],
  ['=VLOOKUP(99, A2:C5, 3)', ''],
  ['=VLOOKUP(20, A2:C6, 9, FALSE)', ''],
  ['=VLOOKUP(20, A2:C6, 0, FALSE)', '#VALUE!'],
  ['=HLOOKUP("qty", A1:D6, 3, FALSE)', '2'],
  ['=INDEX(A2:C6, 2, 3)', 'pear'],
  ['=INDEX(A2:A6, 3)', '30'],
  ['=INDEX(A2:C2, 2)', '1'],
  ['=INDEX(A2:C6, 9, 1)', '#REF!'],
  ['=MATCH(30, A2:A6, 0)', '3'],
  ['=MATCH(35, A2:A5)', '3'],
  ['=MATCH(5, A2:A5)', '#N/A'],
  ['=MATCH("PEAR", C2:C6, 0)', '2'],
  ['=MATCH(25, A2:A5, -1)', '4'],
  ['=CHOOSE(2, "a", "b", "c")', 'b'],
  ['=CHOOSE(4, "a", "b", "c")', '#VALUE!'],
  // Dates
  ['=DATE(2024, 3, 5)', '2024-03-05'],
  ['=DATE(2024, 13, 1)', '2025-01-01'],
  ['=YEAR(D5)', '2024'],
  ['=MONTH("Mar 5, 2024")', '3'],
  ['=DAY("5.3.2024")', '5'],
  ['=HOUR("2024-03-05 14:30")', '14'],
  ['=MINUTE("2024-03-05 14:30")', '30'],
  ['=WEEKDAY("2024-03-03")', '1'],
  ['=DAYS("2024-03-05", "2024-01-01")', '64'],
  ['=DAYS(DATE(2024,12,25), D5)', '295'],
  ['=YEAR("soon")', '#VALUE!'],
]

describe('formulas over a small sheet', () => {
  test.each(cases)('%s shows %j', (formula, shown) => {
    expect(evaluateFormula(formula, SHEET)).toBe(shown)
  })

  test('every function in the table has at least one case', () => {
    const used = new Set(cases.flatMap(([f]) => f.toUpperCase().match(/[A-Z][A-Z0-9]*(?=\()/g) ?? []))
    const missing = Object.keys(FUNCTIONS).filter((name) => !used.has(name) && !['TODAY', 'NOW'].includes(name))
    expect(missing).toEqual([])
  })

  test('TODAY and NOW write the local date and time', () => {
    const now = new Date()
    const pad = (n: number) => String(n).padStart(2, '0')
    const today = `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`
    expect(evaluateFormula('=TODAY()')).toBe(today)
    expect(evaluateFormula('=NOW()')).toMatch(new RegExp(`^${today} \\d\\d:\\d\\d$`))
  })
})

describe('evaluating a whole table', () => {
  test('a cell referring to itself or round a loop is a cycle; cells outside it are not', () => {
    const shown = evaluateTable([
      ['=A1', '=C1', '=B1', '=B1&"!"'],
      ['1', '=A2+1', '=B2*2', '=IFERROR(B1, "caught")'],
    ])
    expect(shown).toEqual([
      ['#CYCLE!', '#CYCLE!', '#CYCLE!', '#CYCLE!'],
      [null, '2', '4', 'caught'],
    ])
  })

  test('a table without formulas gives nothing; "=" alone is text', () => {
    expect(evaluateTable([['a', '='], ['1', ' = ']])).toBeNull()
  })

  test('a running total down 5,000 rows evaluates without running out of stack', () => {
    const rows = Array.from({ length: 5000 }, (_, i) => ['1', i === 0 ? '=A1' : `=B${i}+A${i + 1}`])
    expect(evaluateTable(rows)![4999][1]).toBe('5000')
  })

  test('a range reaching past the table is cut to it; references outside are empty', () => {
    expect(evaluateTable([['1', '2', '=SUM(A1:B999)'], ['3', '4', '=COUNTBLANK(D1:E9)&"|"&Z9']])).toEqual([
      [null, null, '10'],
      [null, null, '0|'],
    ])
  })
})

describe('cell values', () => {
  test.each([
    ['', 'empty', 0, '', ''],
    ['  42 ', 'number', 42, '', ''],
    ['$1,200.50', 'number', 1200.5, '$', ''],
    ['(300)', 'number', -300, '', ''],
    ['-€5', 'number', -5, '€', ''],
    ['12.5%', 'number', 12.5, '', '%'],
    ['₹ 1 000', 'number', 1000, '₹', ''],
    ['apple', 'text', 0, '', ''],
    ['v1.2', 'text', 0, '', ''],
    ['Item 3', 'text', 0, '', ''],
    ['2024-13-01', 'text', 0, '', ''],
  ])('%j is a %s', (text, kind, num, prefix, suffix) => {
    expect(parseCellValue(text)).toMatchObject({ kind, num, prefix, suffix })
  })

  test.each([
    ['2024-03-05', '2024-03-05'],
    ['2024/3/5', '2024-03-05'],
    ['3/5/2024', '2024-03-05'],
    ['5.3.2024', '2024-03-05'],
    ['5 Mar 2024', '2024-03-05'],
    ['March 5, 2024', '2024-03-05'],
    ['Mar 2024', '2024-03-01'],
    ['2024-03-05T10:00:00Z', null],
    ['2024-02-30', 'invalid'],
  ])('%j reads as the date %s', (text, date) => {
    const ms = parseDate(text)
    if (date === 'invalid') expect(ms).toBeNull()
    else if (date === null) expect(ms).toBe(Date.UTC(2024, 2, 5, 10))
    else expect(formatDate(ms!)).toBe(date)
    if (date !== 'invalid') expect(parseCellValue(text).kind).toBe('date')
  })

  test('references: letters in base 26, rows from 1', () => {
    expect(parseRef('A1')).toEqual({ row: 0, col: 0 })
    expect(parseRef('$AA$10')).toEqual({ row: 9, col: 26 })
    expect(parseRef('ABCD1')).toBeNull()
    expect(parseRef('A0')).toBeNull()
    expect([0, 25, 26, 701, 702].map(columnName)).toEqual(['A', 'Z', 'AA', 'ZZ', 'AAA'])
  })
})
