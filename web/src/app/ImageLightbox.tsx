import { useEffect, useState } from 'react'
import { isLightboxSuppressed } from '../ui/kit/lightboxSuppression'
import './imageLightbox.css'

interface OpenImage {
  /// The display image as the page shows it.
  src: string
  /// What the overlay shows: first the full-size file, which exists only for images that were stored
  /// downscaled, then the display image when that fails to load.
  showing: string
}

function imageToOpen(event: MouseEvent): OpenImage | null {
  if (!(event.target instanceof Element)) return null
  const image = event.target.closest<HTMLImageElement>('img.md-attachment')
  // A click on an image in a card's preview belongs to the card.
  if (!image || image.closest('.board-card-content') || isLightboxSuppressed()) return null
  const src = image.currentSrc || image.src
  return { src, showing: image.getAttribute('data-original') || image.src }
}

/// Shows an attachment image enlarged over the whole window when it is clicked; a click on the
/// overlay or Escape closes it.
export function ImageLightbox() {
  const [open, setOpen] = useState<OpenImage | null>(null)

  useEffect(() => {
    function handleImageClick(event: MouseEvent): void {
      const image = imageToOpen(event)
      if (!image) return
      event.preventDefault()
      event.stopPropagation()
      setOpen(image)
    }
    document.addEventListener('click', handleImageClick, true)
    return () => document.removeEventListener('click', handleImageClick, true)
  }, [])

  useEffect(() => {
    if (!open) return
    // Captured on the window so that no editor or dialog underneath reacts to the same key.
    function handleKey(event: KeyboardEvent): void {
      if (event.key !== 'Escape') return
      event.stopPropagation()
      setOpen(null)
    }
    window.addEventListener('keydown', handleKey, true)
    return () => window.removeEventListener('keydown', handleKey, true)
  }, [open])

  if (!open) return null
  return (
    <div className="image-lightbox" onClick={() => setOpen(null)}>
      <img
        src={open.showing}
        alt=""
        // Most attachments were never downscaled and have no full-size file: show the display image.
        onError={() => {
          if (open.showing !== open.src) setOpen({ ...open, showing: open.src })
        }}
      />
    </div>
  )
}
