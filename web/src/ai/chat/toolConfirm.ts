/// How an action tool asks the user first, and what it answers when the user declines.
import type { ConfirmRequest, ToolContext, ToolResult } from './chatTool'

/// The terminal answer of a declined action.
export const CANCELLED: ToolResult = { terminal: true, content: '요청을 취소했어요.' }

/// The user's answer; false where the context cannot ask. Rejects with the abort error when the
/// turn is stopped while the card waits.
export function askConfirm(ctx: ToolContext, request: ConfirmRequest): Promise<boolean> {
  return ctx.confirm ? ctx.confirm(request) : Promise.resolve(false)
}
