/// The company login as the data core needs it for sharing; the company account provides it at
/// start-up. Without it there is no login.
import { createPort } from './port'

export interface CompanySession {
  /// The `Authorization` value ("Bearer " and a valid company token, renewed with the saved
  /// credentials when needed), or "" when there is no login. Never throws.
  ensureBearer(): Promise<string>
}

export const companySession = createPort<CompanySession>({ ensureBearer: () => Promise.resolve('') })
