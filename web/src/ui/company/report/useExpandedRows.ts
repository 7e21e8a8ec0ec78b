import { useState } from 'react'

/// Which rows of a table are open, by a key of the caller's; a click toggles one.
export function useExpandedRows(): { isOpen(key: string): boolean; toggle(key: string): void } {
  const [open, setOpen] = useState<ReadonlySet<string>>(new Set())
  return {
    isOpen: (key) => open.has(key),
    toggle: (key) =>
      setOpen((current) => {
        const next = new Set(current)
        if (!next.delete(key)) next.add(key)
        return next
      }),
  }
}
