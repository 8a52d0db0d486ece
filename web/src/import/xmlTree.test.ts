import { expect, test } from 'vitest'
import { relAttr } from './xml'
import { parseXmlTree } from './xmlTree'

test('elements, attributes, text and namespaces', () => {
  const root = parseXmlTree(
    '<?xml version="1.0"?><!-- a note --><w:doc xmlns:w="urn:w" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">' +
      '<w:t xml:space="preserve"> a &lt;b&gt; &amp; &#x263A;&#65;</w:t><w:t><![CDATA[<raw> & text]]></w:t><w:x id="1" r:id="rId7" note=\'q"uote > sign\'/></w:doc>',
  )
  expect(root.localName).toBe('doc')
  expect(root.children.map((c) => c.textContent)).toEqual([' a <b> & ☺A', '<raw> & text', ''])
  const x = root.children[2]
  expect(x.attributes.find((a) => a.localName === 'note')?.value).toBe('q"uote > sign')
  expect(relAttr(x, 'id')).toBe('rId7')
})

test('malformed text and document types', () => {
  const badTexts = ['<a><b></a>', '<a>', '<a></a><b/>', 'text', '<a>x < y</a>', '<a b="1"c="2"/>', '<a b=1/>', '<a/><!-- open', '<a><![CDATA[x</a>', '<? x<a/>']
  for (const bad of badTexts) {
    expect(() => parseXmlTree(bad), bad).toThrow("This file is damaged (one of its parts can't be read).")
  }
  // Entities a document type declares are never expanded.
  const root = parseXmlTree('<!DOCTYPE a [<!ENTITY e "xxxxxxxx">]><a>&e;</a>')
  expect(root.textContent).toBe('&e;')
  // Any white space separates attributes, as in the tags Office writes with line breaks.
  const spaced = parseXmlTree('<a\u00a0b="1"\n\tc = \'2\'\u2003/>')
  expect(spaced.attributes.map((a) => `${a.localName}=${a.value}`)).toEqual(['b=1', 'c=2'])
})
