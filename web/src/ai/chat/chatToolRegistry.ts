/// The chat tools this build offers. Tool families register themselves here; the widget reads the
/// ones available at the start of each turn.
import type { ChatTool } from './chatTool'

/// Every chat tool's name, in the order the model is offered them. A family that is not built into
/// this page yet simply has no record at its place.
export const CHAT_TOOL_ORDER: readonly string[] = [
  'search_notes',
  'list_app_todos',
  'list_holidays',
  'search_web',
  'fetch_url',
  'create_note',
  'create_folder',
  'get_settings',
  'update_settings',
  'read_manual',
  'ask_user_options',
  'open_app_screen',
  'get_qor_history',
  'get_meeting_rooms',
  'manage_room_booking',
  'manage_daily_report',
  'get_work_status',
  'get_inhouse_requests',
  'get_inhouse_request_detail',
  'list_calendar_events',
  'manage_calendar_event',
  'list_emails',
  'manage_email',
  'list_google_tasks',
  'manage_google_task',
  'search_notion',
  'get_notion_page',
  'list_shared_notes',
]

// Names outside the catalogue (tests' own tools) go after it, in registration order.
function rank(name: string): number {
  const at = CHAT_TOOL_ORDER.indexOf(name)
  return at < 0 ? CHAT_TOOL_ORDER.length : at
}

const registered: ChatTool[] = []

/// The registered tools in catalogue order; the list changes as families register.
export const CHAT_TOOLS: readonly ChatTool[] = registered

/// Adds the tools (a name already there is replaced); returns the function that removes them again.
export function registerChatTools(tools: ChatTool[]): () => void {
  for (const tool of tools) {
    const at = registered.findIndex((existing) => existing.name === tool.name)
    if (at >= 0) registered.splice(at, 1)
    const before = registered.findIndex((existing) => rank(existing.name) > rank(tool.name))
    registered.splice(before < 0 ? registered.length : before, 0, tool)
  }
  return () => {
    for (const tool of tools) {
      const at = registered.indexOf(tool)
      if (at >= 0) registered.splice(at, 1)
    }
  }
}

/// The tools whose availability check holds (a check that fails counts as available), in the order
/// of the given list.
export async function availableChatTools(tools: readonly ChatTool[] = CHAT_TOOLS): Promise<ChatTool[]> {
  const checks = await Promise.all(tools.map((tool) => (tool.isAvailable ? tool.isAvailable().catch(() => true) : true)))
  return tools.filter((_, index) => checks[index])
}
