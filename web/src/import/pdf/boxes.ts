// Where a page draws pictures: boxes from its drawing operations, cleaned up into the figures
// worth cutting out.

export interface Box {
  x0: number
  y0: number
  x1: number
  y1: number
}

/** An affine matrix [a, b, c, d, e, f] as PDF writes them. */
export type Matrix = [number, number, number, number, number, number]

export const IDENTITY: Matrix = [1, 0, 0, 1, 0, 0]

/** m1 applied after m2 (the PDF "cm" operator multiplies the new matrix in front). */
export function multiply(m: Matrix, n: Matrix): Matrix {
  return [
    m[0] * n[0] + m[1] * n[2],
    m[0] * n[1] + m[1] * n[3],
    m[2] * n[0] + m[3] * n[2],
    m[2] * n[1] + m[3] * n[3],
    m[4] * n[0] + m[5] * n[2] + n[4],
    m[4] * n[1] + m[5] * n[3] + n[5],
  ]
}

/** The drawing operations that matter here, in the engine's neutral terms. */
export type DrawOp =
  | { op: 'save' }
  | { op: 'restore' }
  | { op: 'transform'; matrix: Matrix }
  | { op: 'formBegin'; matrix: Matrix | null }
  | { op: 'formEnd' }
  | { op: 'image' }

/** The box of the unit square under each image drawing, in the operations' user space. */
export function imageBoxesOf(ops: DrawOp[]): Box[] {
  const boxes: Box[] = []
  const stack: Matrix[] = []
  let ctm: Matrix = IDENTITY
  for (const op of ops) {
    switch (op.op) {
      case 'save':
        stack.push(ctm)
        break
      case 'restore':
        ctm = stack.pop() ?? ctm
        break
      case 'transform':
        ctm = multiply(op.matrix, ctm)
        break
      case 'formBegin':
        stack.push(ctm)
        if (op.matrix) ctm = multiply(op.matrix, ctm)
        break
      case 'formEnd':
        ctm = stack.pop() ?? ctm
        break
      case 'image': {
        const corners = [
          [ctm[4], ctm[5]],
          [ctm[0] + ctm[4], ctm[1] + ctm[5]],
          [ctm[2] + ctm[4], ctm[3] + ctm[5]],
          [ctm[0] + ctm[2] + ctm[4], ctm[1] + ctm[3] + ctm[5]],
        ]
        const xs = corners.map((c) => c[0])
        const ys = corners.map((c) => c[1])
        boxes.push({ x0: Math.min(...xs), y0: Math.min(...ys), x1: Math.max(...xs), y1: Math.max(...ys) })
        break
      }
    }
  }
  return boxes
}

export const area = (b: Box) => Math.max(0, b.x1 - b.x0) * Math.max(0, b.y1 - b.y0)
export const width = (b: Box) => b.x1 - b.x0
export const height = (b: Box) => b.y1 - b.y0

function intersection(a: Box, b: Box): Box {
  return { x0: Math.max(a.x0, b.x0), y0: Math.max(a.y0, b.y0), x1: Math.min(a.x1, b.x1), y1: Math.min(a.y1, b.y1) }
}

const union = (a: Box, b: Box): Box => ({ x0: Math.min(a.x0, b.x0), y0: Math.min(a.y0, b.y0), x1: Math.max(a.x1, b.x1), y1: Math.max(a.y1, b.y1) })

const near = (a: Box, b: Box, gap: number) => a.x0 <= b.x1 + gap && b.x0 <= a.x1 + gap && a.y0 <= b.y1 + gap && b.y0 <= a.y1 + gap

export const MIN_BOX = 24
export const FIGURE_AREA = 0.6
const MERGE_GAP = 1.5
const MAX_MERGED = 200

/**
 * Boxes (in page units) cleaned up: clipped to the page, boxes mostly inside a larger one
 * dropped, neighbours merged, small ones dropped, and on a scanned page the page-sized ones.
 */
export function cleanBoxes(raw: Box[], pageWidth: number, pageHeight: number, scanned: boolean): Box[] {
  const page: Box = { x0: 0, y0: 0, x1: pageWidth, y1: pageHeight }
  let boxes = raw.map((b) => intersection(b, page)).filter((b) => area(b) > 0)
  boxes.sort((a, b) => area(b) - area(a))
  const kept: Box[] = []
  for (const box of boxes) {
    if (!kept.some((larger) => area(intersection(box, larger)) >= 0.8 * area(box))) kept.push(box)
  }
  boxes = kept
  if (boxes.length > MAX_MERGED) boxes = [boxes.reduce(union)]
  let merged = true
  while (merged) {
    merged = false
    outer: for (let i = 0; i < boxes.length; i++) {
      for (let j = i + 1; j < boxes.length; j++) {
        if (near(boxes[i], boxes[j], MERGE_GAP)) {
          boxes[i] = union(boxes[i], boxes[j])
          boxes.splice(j, 1)
          merged = true
          break outer
        }
      }
    }
  }
  const pageArea = pageWidth * pageHeight
  return boxes.filter((b) => width(b) >= MIN_BOX && height(b) >= MIN_BOX && !(scanned && area(b) > FIGURE_AREA * pageArea))
}

export const isFigure = (box: Box, pageWidth: number, pageHeight: number) => area(box) <= FIGURE_AREA * pageWidth * pageHeight

export const contains = (box: Box, x: number, y: number) => x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1
