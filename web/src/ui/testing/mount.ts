/// Renders an element into a container of the jsdom document for a test, and drives its inputs the
/// way a user's typing and clicking reach React.
import { act, type ReactNode } from 'react'
import { createRoot } from 'react-dom/client'

;(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true

export interface Mounted {
  container: HTMLElement
  unmount(): Promise<void>
}

/// Mounts the element in a fresh container appended to the body and lets its first effects and
/// already settled promises run; unmount removes both.
export async function mount(element: ReactNode): Promise<Mounted> {
  const container = document.createElement('div')
  document.body.append(container)
  const root = createRoot(container)
  await act(async () => root.render(element))
  return {
    container,
    async unmount() {
      await act(async () => root.unmount())
      container.remove()
    },
  }
}

/// Lets pending promise chains (store reads and writes) run out and React apply what they set.
/// Uses setImmediate, which runs after the microtasks; tests that fake timers leave it real.
export async function settle(): Promise<void> {
  await act(async () => {
    await new Promise((resolve) => setImmediate(resolve))
  })
}

/// Replaces the input's value as typing does, so React's change handler sees it.
export async function typeInto(input: HTMLInputElement, value: string): Promise<void> {
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, value)
    input.dispatchEvent(new Event('input', { bubbles: true }))
  })
}

export async function click(element: HTMLElement): Promise<void> {
  await act(async () => element.click())
}

export async function blur(element: HTMLElement): Promise<void> {
  await act(async () => {
    element.focus()
    element.blur()
  })
}
