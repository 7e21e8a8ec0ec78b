/// What the data facade forwards to the work integrations; refused until they are connected.
import { createPort, unavailable } from './port'

export interface DailyReport {
  report: string
  failures: { source: string; message: string }[]
}

export interface WorkIntegrationServices {
  /// The day's report from the user's own text and every source; `day` defaults to now.
  composeDailyReport(userText: string, day?: Date): Promise<DailyReport>
}

export const workIntegrations = createPort<WorkIntegrationServices>({ composeDailyReport: unavailable('일일업무보고') })
