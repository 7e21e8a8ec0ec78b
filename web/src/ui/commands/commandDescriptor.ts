/// One board or workspace command, defined once for every place that offers it. The shortcut hooks,
/// the board's top bar and the card menu read the same descriptor, so a label, a key or a rule of
/// when it applies changes in one place.
///
/// Adding a command: write its descriptor in the registry of its area (workspaceCommands.ts,
/// boardCommands.ts, or a new `<area>Commands.ts` beside them) and put it into the list of every
/// place that offers it there; keys, buttons and menu entries follow from that list.
import type { LucideIcon } from 'lucide-react'

/// A part of a command that follows the state it is shown in (a count, a sort direction).
export type CommandValue<C, T> = T | ((context: C) => T)

export interface CommandDescriptor<C> {
  id: string
  /// The text of its button or menu entry; absent for a command that only keys reach.
  label?: CommandValue<C, string>
  /// The tooltip of its button or menu entry.
  title?: CommandValue<C, string>
  icon?: LucideIcon
  /// The class of its button, where the place that shows it styles it.
  className?: CommandValue<C, string | undefined>
  /// Its keys: the key's `event.key` after the modifiers that must be down, joined by "-" ("Mod" is
  /// Ctrl or Cmd): "Mod-n", "Alt-ArrowLeft", "Escape". "Any-F1" takes the key with any modifiers.
  keys?: readonly string[]
  /// Its keys stay with a text field, a text area or an editor that has the focus.
  skipInText?: boolean
  /// Its keys are left alone once an earlier listener has handled them.
  skipHandled?: boolean
  /// Whether it applies now; a button or entry that does not is not shown, a key goes on.
  when?(context: C): boolean
  /// Shown but not pressable now (its keys go on too).
  disabled?(context: C): boolean
  /// Does it. `origin` is the button or entry pressed, absent for a key. Answers false where it
  /// leaves the key to the page and the browser.
  run(context: C, origin?: HTMLElement): boolean | void
}

export function commandValue<C, T>(value: CommandValue<C, T>, context: C): T {
  return typeof value === 'function' ? (value as (context: C) => T)(context) : value
}
