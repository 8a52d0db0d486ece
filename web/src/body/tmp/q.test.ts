import { test } from 'vitest'
import MarkdownIt from 'markdown-it'
import { serializeBody } from '../markdown-writer'
import { BodyGenerator } from '../random-body'
function cpu(f: () => void): number { const a = process.cpuUsage(); f(); const d = process.cpuUsage(a); return (d.user + d.system) / 1000 }
test('s', () => {
  const doc = new BodyGenerator(2024, undefined, 'prose').document(1800)
  const md = serializeBody(doc)
  const a = new MarkdownIt({ html: true, linkify: true, breaks: true }); a.linkify.set({ fuzzyLink: false, fuzzyEmail: false, fuzzyIP: false })
  const b = new MarkdownIt({ html: true, linkify: false, breaks: true })
  const x: number[] = [], y: number[] = []
  for (let r = 0; r < 15; r++) { x.push(cpu(() => a.parse(md, {}))); y.push(cpu(() => b.parse(md, {}))) }
  console.log('md linkify', x.map(Math.round).join(' '), '\nmd plain', y.map(Math.round).join(' '))
}, 120000)
