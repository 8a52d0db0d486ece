// Drawing a stored picture onto a canvas: for cropping, resampling and copying as PNG.

export function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image()
    img.onload = () => resolve(img)
    img.onerror = () => reject(new Error('image did not load'))
    img.src = url
  })
}

export function canvasPng(canvas: HTMLCanvasElement): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => {
      if (!blob) reject(new Error("Couldn't encode the picture."))
      else void blob.arrayBuffer().then((buffer) => resolve(new Uint8Array(buffer)), reject)
    }, 'image/png')
  })
}

export function canvasPngBlob(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error("Couldn't encode the picture."))), 'image/png')
  })
}

/** The part (sx, sy, sw, sh) of the picture drawn at dw × dh. */
export function drawPart(img: HTMLImageElement, sx: number, sy: number, sw: number, sh: number, dw: number, dh: number) {
  const canvas = document.createElement('canvas')
  canvas.width = Math.max(1, Math.round(dw))
  canvas.height = Math.max(1, Math.round(dh))
  const context = canvas.getContext('2d')
  if (!context) throw new Error("Couldn't draw the picture.")
  context.imageSmoothingQuality = 'high'
  context.drawImage(img, sx, sy, sw, sh, 0, 0, canvas.width, canvas.height)
  return canvas
}
