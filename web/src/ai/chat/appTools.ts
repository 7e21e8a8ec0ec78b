/// The tools that work inside the app: todos, folders and notes, holidays, the manual, screens,
/// the choice question, settings and shared notes.
import { registerChatTools } from './chatToolRegistry'
import { askUserOptionsTool } from './tools/askUserOptionsTool'
import { createFolderTool } from './tools/createFolderTool'
import { createNoteTool } from './tools/createNoteTool'
import { listAppTodosTool } from './tools/listAppTodosTool'
import { listHolidaysTool } from './tools/listHolidaysTool'
import { listSharedNotesTool } from './tools/listSharedNotesTool'
import { openAppScreenTool } from './tools/openAppScreenTool'
import { readManualTool } from './tools/readManualTool'
import { getSettingsTool, updateSettingsTool } from './tools/settingsTools'

/// Registers the in-app tools; returns the function that removes them.
export function registerAppTools(): () => void {
  return registerChatTools([
    listAppTodosTool,
    listHolidaysTool,
    createNoteTool,
    createFolderTool,
    getSettingsTool,
    updateSettingsTool,
    readManualTool,
    askUserOptionsTool,
    openAppScreenTool,
    listSharedNotesTool,
  ])
}
