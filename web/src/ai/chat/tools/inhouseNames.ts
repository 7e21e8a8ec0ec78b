/// Employee names of the in-house request tools: by employee number, the number itself when the
/// directory lacks it, "?" for none.
import type { InhouseEmployee } from '../../../integrations/company/inhouseRequests'
import { buildNameMap } from '../../../integrations/company/inhouseRequestRules'

export function employeeNamer(employees: readonly InhouseEmployee[]): (sabun: string) => string {
  const names = buildNameMap(employees)
  return (sabun) => (sabun ? (names.get(sabun) ?? sabun) : '?')
}
