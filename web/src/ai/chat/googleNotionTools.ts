/// The tools that read and change the user's Google Calendar, Gmail and Google Tasks and read the
/// connected Notion workspace.
import { registerChatTools } from './chatToolRegistry'
import { getNotionPageTool } from './tools/getNotionPageTool'
import { listCalendarEventsTool } from './tools/listCalendarEventsTool'
import { listEmailsTool } from './tools/listEmailsTool'
import { listGoogleTasksTool } from './tools/listGoogleTasksTool'
import { manageCalendarEventTool } from './tools/manageCalendarEventTool'
import { manageEmailTool } from './tools/manageEmailTool'
import { manageGoogleTaskTool } from './tools/manageGoogleTaskTool'
import { searchNotionTool } from './tools/searchNotionTool'

/// Registers the eight tools; returns the function that removes them.
export function registerGoogleNotionTools(): () => void {
  return registerChatTools([
    listCalendarEventsTool,
    manageCalendarEventTool,
    listEmailsTool,
    manageEmailTool,
    listGoogleTasksTool,
    manageGoogleTaskTool,
    searchNotionTool,
    getNotionPageTool,
  ])
}
