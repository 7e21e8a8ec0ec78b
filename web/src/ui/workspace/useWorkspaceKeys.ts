/// The workspace's keyboard shortcuts, as the workspace's command list defines them.
import { useRef } from 'react'
import { useCommandKeys } from '../commands/useCommandKeys'
import { WORKSPACE_COMMANDS, type WorkspaceCommandContext } from '../commands/workspaceCommands'

export type WorkspaceKeyContext = Omit<WorkspaceCommandContext, 'boardCovered' | 'latest'>

export function useWorkspaceKeys(context: WorkspaceKeyContext): void {
  const { pages } = context
  const latest = useRef<WorkspaceCommandContext | null>(null)
  const full: WorkspaceCommandContext = {
    ...context,
    boardCovered: () => pages.settings || pages.shared || context.confirmOpen() || context.searchOverlayOpen(),
    latest: () => latest.current ?? full,
  }
  latest.current = full
  useCommandKeys(WORKSPACE_COMMANDS, full)
}
