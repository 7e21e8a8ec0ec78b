/// The tools of the company's work services: activity history, meeting rooms, the daily report,
/// attendance and in-house requests.
import { registerChatTools } from './chatToolRegistry'
import { getInhouseRequestDetailTool } from './tools/getInhouseRequestDetailTool'
import { getInhouseRequestsTool } from './tools/getInhouseRequestsTool'
import { getMeetingRoomsTool } from './tools/getMeetingRoomsTool'
import { getQorHistoryTool } from './tools/getQorHistoryTool'
import { getWorkStatusTool } from './tools/getWorkStatusTool'
import { manageDailyReportTool } from './tools/manageDailyReportTool'
import { manageRoomBookingTool } from './tools/manageRoomBookingTool'

/// Registers the seven tools; returns the function that removes them.
export function registerWorkTools(): () => void {
  return registerChatTools([
    getQorHistoryTool,
    getMeetingRoomsTool,
    manageRoomBookingTool,
    manageDailyReportTool,
    getWorkStatusTool,
    getInhouseRequestsTool,
    getInhouseRequestDetailTool,
  ])
}
