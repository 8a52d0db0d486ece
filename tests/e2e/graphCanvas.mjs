// Reading the graph canvas: its engine describes what it draws (node positions in the world
// and on the page, colours, whether the layout rests), so tests can find and click nodes.

/** The graph as drawn, with each node's position on the page (px, py); null before it draws. */
export async function graphState(page) {
  return page.evaluate(() => {
    const canvas = document.querySelector('[data-testid="graph-canvas"]')
    // The canvas is in the page a moment before its engine is.
    if (!canvas?.graphSnapshot) return null
    const box = canvas.getBoundingClientRect()
    const snapshot = canvas.graphSnapshot()
    return { ...snapshot, nodes: snapshot.nodes.map((n) => ({ ...n, px: box.left + n.sx, py: box.top + n.sy })) }
  })
}

/** Waits until the layout rests and the view stopped moving toward its fit. */
export async function settled(page) {
  await page.waitForFunction(
    () => {
      const s = document.querySelector('[data-testid="graph-canvas"]')?.graphSnapshot?.()
      return s && s.nodes.length > 0 && s.resting && !s.fitting
    },
    null,
    { timeout: 60000 },
  )
  return graphState(page)
}
