/// Keeps wheel scrolling inside a floating panel: what can scroll inside it scrolls, the board
/// under it never does; Ctrl or Cmd with the wheel still reaches the board's zoom.
import { useEffect, type RefObject } from 'react'

function canScroll(element: HTMLElement, deltaX: number, deltaY: number): boolean {
  const style = getComputedStyle(element)
  const scrollable = (overflow: string) => overflow === 'auto' || overflow === 'scroll'
  if (deltaY !== 0 && scrollable(style.overflowY) && element.scrollHeight > element.clientHeight) {
    if (deltaY < 0 ? element.scrollTop > 0 : element.scrollTop + element.clientHeight < element.scrollHeight - 1) return true
  }
  if (deltaX !== 0 && scrollable(style.overflowX) && element.scrollWidth > element.clientWidth) {
    if (deltaX < 0 ? element.scrollLeft > 0 : element.scrollLeft + element.clientWidth < element.scrollWidth - 1) return true
  }
  return false
}

export function useWheelIsolation(ref: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const root = ref.current
    if (!root) return
    const onWheel = (event: WheelEvent) => {
      if (event.ctrlKey || event.metaKey) return
      for (let node = event.target as HTMLElement | null; node; node = node === root ? null : node.parentElement) {
        if (canScroll(node, event.deltaX, event.deltaY)) return
      }
      event.preventDefault()
    }
    // Passive listeners cannot keep the wheel from the board.
    root.addEventListener('wheel', onWheel, { passive: false })
    return () => root.removeEventListener('wheel', onWheel)
  }, [ref])
}
