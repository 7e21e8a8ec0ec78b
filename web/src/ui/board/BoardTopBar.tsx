/// The board's floating top bar: hidden cards, new memo, todo and voice memo, the list/canvas switch,
/// arranging or the list order, the folder information and deleting the selection, in the order the
/// board's command list gives.
import type { Ref } from 'react'
import { BOARD_TOP_BAR, type BoardBarContext } from '../commands/boardCommands'
import { CommandButton } from '../commands/CommandButton'

export interface BoardTopBarProps {
  ref: Ref<HTMLDivElement>
  context: BoardBarContext
}

export function BoardTopBar({ ref, context }: BoardTopBarProps) {
  return (
    <div className="board-topbar" ref={ref}>
      {BOARD_TOP_BAR.map((entry, index) =>
        'group' in entry ? (
          entry.when && !entry.when(context) ? null : <div key={`${entry.group}-${index}`} className={entry.group}>
            {entry.commands.map((command) => (
              <CommandButton key={command.id} command={command} context={context} iconSize={13} />
            ))}
          </div>
        ) : (
          <CommandButton key={entry.id} command={entry} context={context} iconSize={13} />
        ),
      )}
    </div>
  )
}
