/// The chat tools this build offers. Tool families register themselves here; the widget reads the
/// ones available at the start of each turn.
import type { ChatTool } from './chatTool'

const registered: ChatTool[] = []

/// Adds the tools (a name already there is replaced); returns the function that removes them again.
export function registerChatTools(tools: ChatTool[]): () => void {
  for (const tool of tools) {
    const at = registered.findIndex((existing) => existing.name === tool.name)
    if (at >= 0) registered.splice(at, 1)
    registered.push(tool)
  }
  return () => {
    for (const tool of tools) {
      const at = registered.indexOf(tool)
      if (at >= 0) registered.splice(at, 1)
    }
  }
}

/// The registered tools whose availability check holds (a check that fails counts as available), in
/// registration order.
export async function availableChatTools(tools: readonly ChatTool[] = registered): Promise<ChatTool[]> {
  const checks = await Promise.all(tools.map((tool) => (tool.isAvailable ? tool.isAvailable().catch(() => true) : true)))
  return tools.filter((_, index) => checks[index])
}
