import type { CommandDescriptor } from './commandDescriptor'
import { commandValue } from './commandDescriptor'

export interface CommandButtonProps<C> {
  command: CommandDescriptor<C>
  context: C
  iconSize: number
}

/// A command as a top-bar button or a menu entry: its icon and label, its tooltip, and nothing at all
/// while it does not apply.
export function CommandButton<C>({ command, context, iconSize }: CommandButtonProps<C>) {
  if (command.when && !command.when(context)) return null
  const Icon = command.icon
  const label = command.label === undefined ? undefined : commandValue(command.label, context)
  return (
    <button
      type="button"
      className={command.className === undefined ? undefined : commandValue(command.className, context)}
      title={command.title === undefined ? undefined : commandValue(command.title, context)}
      disabled={command.disabled?.(context) || undefined}
      onClick={(event) => command.run(context, event.currentTarget)}
    >
      {Icon ? (
        <>
          <Icon size={iconSize} /> {label}
        </>
      ) : (
        label
      )}
    </button>
  )
}
