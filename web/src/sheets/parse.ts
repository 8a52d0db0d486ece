// The formula grammar, lowest precedence first: comparison, "&", "+ -", "* /", "^" (right to
// left), unary "- +", postfix "%", then numbers, texts, references, ranges, calls and brackets.
// Unary minus binds tighter than "^", so -2^2 is 4.

import { parseRef, type CellRef } from './refs'
import { tokenize, type Token } from './tokens'

export type Node =
  | { type: 'number'; value: number }
  | { type: 'text'; value: string }
  | { type: 'bool'; value: boolean }
  | { type: 'ref'; ref: CellRef }
  | { type: 'range'; from: CellRef; to: CellRef }
  | { type: 'call'; name: string; args: Node[] }
  | { type: 'unary'; op: '-' | '+'; arg: Node }
  | { type: 'percent'; arg: Node }
  | { type: 'binary'; op: string; left: Node; right: Node }
  /** A blank argument: "IF(A1,,2)". */
  | { type: 'blank' }
  /** An error the text itself carries: an unknown name, a range to a non-reference. */
  | { type: 'error'; code: string }

const COMPARISONS = ['=', '<>', '<', '>', '<=', '>=']

class SyntaxFault extends Error {}

class Parser {
  private at = 0
  constructor(private readonly tokens: Token[]) {}

  parse(): Node {
    const node = this.comparison()
    if (this.at < this.tokens.length) throw new SyntaxFault()
    return node
  }

  private peek(): Token | undefined {
    return this.tokens[this.at]
  }

  private isOp(...ops: string[]): boolean {
    const t = this.peek()
    return t?.kind === 'op' && ops.includes(t.value)
  }

  private take(): Token {
    const t = this.tokens[this.at++]
    if (!t) throw new SyntaxFault()
    return t
  }

  private expectOp(op: string): void {
    if (!this.isOp(op)) throw new SyntaxFault()
    this.at++
  }

  private leftToRight(ops: string[], next: () => Node): Node {
    let left = next()
    while (this.isOp(...ops)) {
      const op = this.take().value
      left = { type: 'binary', op, left, right: next() }
    }
    return left
  }

  private comparison(): Node {
    return this.leftToRight(COMPARISONS, () => this.concat())
  }

  private concat(): Node {
    return this.leftToRight(['&'], () => this.additive())
  }

  private additive(): Node {
    return this.leftToRight(['+', '-'], () => this.term())
  }

  private term(): Node {
    return this.leftToRight(['*', '/'], () => this.power())
  }

  private power(): Node {
    const base = this.unary()
    if (!this.isOp('^')) return base
    this.at++
    return { type: 'binary', op: '^', left: base, right: this.power() }
  }

  private unary(): Node {
    if (this.isOp('-', '+')) {
      const op = this.take().value as '-' | '+'
      return { type: 'unary', op, arg: this.unary() }
    }
    return this.postfix()
  }

  private postfix(): Node {
    let node = this.primary()
    while (this.isOp('%')) {
      this.at++
      node = { type: 'percent', arg: node }
    }
    return node
  }

  private primary(): Node {
    const t = this.take()
    if (t.kind === 'number') return { type: 'number', value: Number(t.value) }
    if (t.kind === 'text') return { type: 'text', value: t.value }
    if (t.kind === 'op') {
      if (t.value !== '(') throw new SyntaxFault()
      const inner = this.comparison()
      this.expectOp(')')
      return inner
    }
    // A name: a call when "(" follows (so LOG10( is a function, not a cell), else a reference,
    // a range, or one of the constants.
    if (this.isOp('(')) {
      this.at++
      return { type: 'call', name: t.value, args: this.args() }
    }
    const ref = parseRef(t.value)
    if (ref) {
      if (!this.isOp(':')) return { type: 'ref', ref }
      this.at++
      const second = this.take()
      const to = second.kind === 'name' ? parseRef(second.value) : null
      return to ? { type: 'range', from: ref, to } : { type: 'error', code: '#REF!' }
    }
    if (t.value === 'TRUE' || t.value === 'FALSE') return { type: 'bool', value: t.value === 'TRUE' }
    if (t.value === 'PI') return { type: 'number', value: Math.PI }
    return { type: 'error', code: '#NAME?' }
  }

  private args(): Node[] {
    const args: Node[] = []
    if (this.isOp(')')) {
      this.at++
      return args
    }
    for (;;) {
      args.push(this.isOp(',', ';', ')') ? { type: 'blank' } : this.comparison())
      const t = this.take()
      if (t.kind !== 'op') throw new SyntaxFault()
      if (t.value === ')') return args
      if (t.value !== ',' && t.value !== ';') throw new SyntaxFault()
    }
  }
}

/** A cell's text is a formula when, trimmed, it starts with "=" and has more after it. */
export function isFormula(text: string): boolean {
  const t = text.trim()
  return t.length > 1 && t[0] === '='
}

const parsed = new Map<string, Node>()
const MAX_CACHED = 20000

/** The formula's tree (the text after "="), or an error node when it does not parse. */
export function parseFormula(source: string): Node {
  let node = parsed.get(source)
  if (node) return node
  const tokens = tokenize(source)
  if (!tokens) node = { type: 'error', code: '#VALUE!' }
  else {
    try {
      node = new Parser(tokens).parse()
    } catch (e) {
      if (!(e instanceof SyntaxFault)) throw e
      node = { type: 'error', code: '#VALUE!' }
    }
  }
  if (parsed.size >= MAX_CACHED) parsed.clear()
  parsed.set(source, node)
  return node
}
