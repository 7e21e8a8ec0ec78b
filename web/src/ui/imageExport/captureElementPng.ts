/// An element rendered to PNG bytes, twice the screen's scale, on white.

export async function captureElementPng(element: HTMLElement): Promise<Blob> {
  // A large library used only on export: its chunk is fetched on the first capture, not at start.
  const { default: html2canvas } = await import('html2canvas-pro')
  const canvas = await html2canvas(element, { scale: 2, backgroundColor: '#ffffff', useCORS: true, logging: false })
  // A canvas tainted by an image without CORS headers encodes to nothing.
  const blob = await new Promise<Blob | null>((resolve) => {
    try {
      canvas.toBlob(resolve, 'image/png')
    } catch {
      resolve(null)
    }
  })
  if (!blob) throw new Error('PNG 인코딩 실패')
  return blob
}
