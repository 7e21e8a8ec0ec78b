import { useEffect } from 'react'

const carriesFiles = (event: DragEvent) => event.dataTransfer?.types.includes('Files') ?? false

/// Files dropped where no drop zone takes them must not make the web view open them as a page.
export function useWindowFileDrops(): void {
  useEffect(() => {
    const onDrag = (event: DragEvent) => {
      if (!event.defaultPrevented && carriesFiles(event)) event.preventDefault()
    }
    window.addEventListener('dragover', onDrag)
    window.addEventListener('drop', onDrag)
    return () => {
      window.removeEventListener('dragover', onDrag)
      window.removeEventListener('drop', onDrag)
    }
  }, [])
}
