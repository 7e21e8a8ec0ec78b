/// Renders a component into the jsdom document, for page tests.
import { act, type ReactNode } from 'react'
import { createRoot } from 'react-dom/client'

;(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true

export interface Mounted {
  container: HTMLElement
  unmount(): void
}

/// Mounts the element in a fresh container appended to the body; unmount removes both.
export function mount(element: ReactNode): Mounted {
  const container = document.createElement('div')
  document.body.append(container)
  const root = createRoot(container)
  act(() => root.render(element))
  return {
    container,
    unmount() {
      act(() => root.unmount())
      container.remove()
    },
  }
}
