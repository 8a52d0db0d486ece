import { test } from 'vitest'
import MarkdownIt from 'markdown-it'
import { DOMParser as PMDOMParser } from '@tiptap/pm/model'
import { serializeBody } from '../markdown-writer'
import { parseBody } from '../markdown-reader'
import { BodyGenerator } from '../random-body'
import { bodySchema } from '../schema'
function cpu(f: () => void): number { const a = process.cpuUsage(); f(); const d = process.cpuUsage(a); return (d.user + d.system) / 1000 }
test('s', () => {
  const doc = new BodyGenerator(2024, undefined, 'prose').document(1800)
  const md = serializeBody(doc)
  const a = new MarkdownIt({ html: true })
  const blocks = a.parse(md, {}).filter(t => t.type === 'html_block' && t.content.trim() !== '<p></p>').map(t => t.content)
  console.log('html blocks', blocks.length, blocks.join('').length, JSON.stringify(blocks.map(b => b.slice(0, 16)).reduce((m: Record<string, number>, k) => { m[k] = (m[k] ?? 0) + 1; return m }, {})))
  const d = document.implementation.createHTMLDocument('')
  const parser = PMDOMParser.fromSchema(bodySchema())
  const x: number[] = []
  for (let r = 0; r < 10; r++) x.push(cpu(() => { for (const h of blocks) { const b = d.createElement('body'); b.innerHTML = h; parser.parseSlice(b) } }))
  console.log('html cpu', x.map(Math.round).join(' '))
  const y: number[] = []
  for (let r = 0; r < 10; r++) y.push(cpu(() => parseBody(md)))
  console.log('parse cpu', y.map(Math.round).join(' '))
}, 120000)
