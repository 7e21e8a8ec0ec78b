import { useEffect, useRef } from 'react'
import type { CommandDescriptor } from './commandDescriptor'
import { keyCommand } from './keyBinding'

/// Runs the command a key press names while the component is mounted, with the context of the latest
/// render. A command that takes the key keeps the browser from acting on it too.
export function useCommandKeys<C>(commands: readonly CommandDescriptor<C>[], context: C, options: { capture?: boolean } = {}): void {
  const latest = useRef(context)
  latest.current = context
  const capture = options.capture ?? false
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const command = keyCommand(commands, event, latest.current)
      if (command && command.run(latest.current) !== false) event.preventDefault()
    }
    window.addEventListener('keydown', onKey, capture)
    return () => window.removeEventListener('keydown', onKey, capture)
  }, [commands, capture])
}
