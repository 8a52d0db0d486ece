import { test } from 'vitest'
import { serializeBody } from '../markdown-writer'
import { parseBody } from '../markdown-reader'
import { BodyGenerator } from '../random-body'
function cpu(f: () => void): number { const a = process.cpuUsage(); f(); const d = process.cpuUsage(a); return (d.user + d.system) / 1000 }
test('s', () => {
  const doc = new BodyGenerator(2024, undefined, 'prose').document(1800)
  const md = serializeBody(doc)
  console.log('size', md.length)
  const p: number[] = [], w: number[] = []
  for (let r = 0; r < 15; r++) { p.push(cpu(() => parseBody(md))); w.push(cpu(() => serializeBody(doc))) }
  console.log('parse cpu', p.map(Math.round).join(' '), '\nser cpu', w.map(Math.round).join(' '))
}, 120000)
