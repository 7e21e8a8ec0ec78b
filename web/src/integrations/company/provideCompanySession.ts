/// Hands the company login to the data core's sharing client.
import { companySession } from '../../data/ports/companySession'
import { bearerHeader } from './jwt'
import { ensureQorToken } from './qorAccount'

/// Installs the session; gives the function that removes it again.
export function provideCompanySession(): () => void {
  return companySession.provide({
    ensureBearer: async () => {
      const token = (await ensureQorToken()).trim()
      return token ? bearerHeader(token) : ''
    },
  })
}
