import { isEditableTarget } from '../workspace/editableTarget'
import type { CommandDescriptor } from './commandDescriptor'

const MODIFIERS = new Set(['Mod', 'Alt', 'Shift', 'Any'])

/// True when the key event is the key `name` (written as `CommandDescriptor.keys` says). Ctrl and Cmd
/// both count as "Mod"; a modifier the name leaves out must be up.
export function matchesKey(event: KeyboardEvent, name: string): boolean {
  const parts = name.split('-')
  const key = parts.pop()!
  for (const modifier of parts) if (!MODIFIERS.has(modifier)) throw new RangeError(`Unknown modifier in key "${name}"`)
  // Some synthetic key events (autofill) carry no key at all.
  if (event.key?.toLowerCase() !== key.toLowerCase()) return false
  if (parts.includes('Any')) return true
  return (event.ctrlKey || event.metaKey) === parts.includes('Mod') && event.altKey === parts.includes('Alt') && event.shiftKey === parts.includes('Shift')
}

/// The first of `commands` whose keys take `event` and that applies in `context`, or null.
export function keyCommand<C>(commands: readonly CommandDescriptor<C>[], event: KeyboardEvent, context: C): CommandDescriptor<C> | null {
  return (
    commands.find(
      (command) =>
        command.keys?.some((name) => matchesKey(event, name)) &&
        !(command.skipInText && isEditableTarget(event.target)) &&
        !(command.skipHandled && event.defaultPrevented) &&
        (command.when?.(context) ?? true),
    ) ?? null
  )
}
