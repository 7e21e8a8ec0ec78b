/// Hands the daily report's composition to the data facade.
import { workIntegrations } from '../../data/ports/workIntegrations'
import { composeDailyReport } from './composeDailyReport'

/// Installs it; gives the function that removes it again.
export function connectDailyReport(): () => void {
  return workIntegrations.provide({ composeDailyReport: (userText, day) => composeDailyReport(userText, day) })
}
