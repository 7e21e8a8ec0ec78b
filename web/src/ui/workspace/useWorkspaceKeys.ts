/// The workspace's keyboard shortcuts, as the workspace's command list defines them.
import { useCommandKeys } from '../commands/useCommandKeys'
import { WORKSPACE_COMMANDS, type WorkspaceCommandContext } from '../commands/workspaceCommands'

export type WorkspaceKeyContext = Omit<WorkspaceCommandContext, 'boardCovered'>

export function useWorkspaceKeys(context: WorkspaceKeyContext): void {
  const { pages } = context
  useCommandKeys(WORKSPACE_COMMANDS, {
    ...context,
    boardCovered: () => pages.settings || pages.shared || context.confirmOpen() || context.searchOverlayOpen(),
  })
}
