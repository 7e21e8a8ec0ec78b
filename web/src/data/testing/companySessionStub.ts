/// A company session for data-layer tests, which may not reach the company account itself: it
/// answers the bearer of whatever token the test sets, or "" for none.
import { companySession } from '../ports/companySession'

export interface CompanySessionStub {
  token: string
  remove(): void
}

export function stubCompanySession(token: string): CompanySessionStub {
  const stub: CompanySessionStub = {
    token,
    remove: companySession.provide({ ensureBearer: () => Promise.resolve(stub.token ? `Bearer ${stub.token}` : '') }),
  }
  return stub
}
