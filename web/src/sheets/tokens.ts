// The formula's words: numbers, quoted texts, names (references, functions, TRUE, FALSE, PI)
// and operators, each with where it stands in the text after the "=".

export type TokenKind = 'number' | 'text' | 'name' | 'op'

export interface Token {
  kind: TokenKind
  /** The number's or text's value, the name in upper case, or the operator. */
  value: string
  /** The token as written. */
  raw: string
  start: number
  end: number
}

const NUMBER = /\d+(\.\d*)?([eE][+-]?\d+)?|\.\d+([eE][+-]?\d+)?/y
const NAME = /[A-Za-z_$][A-Za-z0-9_$.]*/y
const TWO_CHAR_OPS = ['<=', '>=', '<>']
const ONE_CHAR_OPS = '+-*/^%&(),;:<>='

/** The tokens of a formula's text (without its "="), or null when a character fits no token. */
export function tokenize(source: string): Token[] | null {
  const tokens: Token[] = []
  let i = 0
  const push = (kind: TokenKind, value: string, end: number) => {
    tokens.push({ kind, value, raw: source.slice(i, end), start: i, end })
    i = end
  }
  while (i < source.length) {
    const c = source[i]
    if (/\s/.test(c)) {
      i++
      continue
    }
    if (c === '"') {
      let value = ''
      let j = i + 1
      for (;;) {
        if (j >= source.length) return null
        if (source[j] === '"') {
          if (source[j + 1] !== '"') break
          value += '"'
          j += 2
        } else value += source[j++]
      }
      push('text', value, j + 1)
      continue
    }
    NUMBER.lastIndex = i
    const number = NUMBER.exec(source)
    if (number) {
      push('number', number[0], i + number[0].length)
      continue
    }
    NAME.lastIndex = i
    const name = NAME.exec(source)
    if (name) {
      push('name', name[0].toUpperCase(), i + name[0].length)
      continue
    }
    const two = source.slice(i, i + 2)
    if (TWO_CHAR_OPS.includes(two)) push('op', two, i + 2)
    else if (ONE_CHAR_OPS.includes(c)) push('op', c, i + 1)
    else return null
  }
  return tokens
}
