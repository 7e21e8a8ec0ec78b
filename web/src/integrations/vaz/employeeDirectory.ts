/// The intranet's employee directory, from which the approval line's people are picked. The list is
/// fetched once per page and kept; one request runs at a time and every caller joins it.
import { EMPLOYEE_DIRECTORY_KEY } from '../../host/buildConfig'
import { answerMessage, EMPLOYEE_LIST_URL, requestVaz } from './vazPortal'
import { fieldText } from '../../data/jsonFields'
import { ServiceError } from '../../data/serviceError'

const CONNECT_TIMEOUT_MS = 10_000
export const DEFAULT_LIMIT = 20

export interface Employee {
  sabun: string
  name: string
  dept: string
  position: string
}

/// A failure to read the directory; the message is shown to the user.
export class EmployeeDirectoryError extends ServiceError {
  override name = 'EmployeeDirectoryError'
}

let kept: Employee[] | null = null
let running: Promise<Employee[]> | null = null

function normalizeEmployees(data: unknown): Employee[] {
  if (!Array.isArray(data)) return []
  return data
    .filter((element): element is Record<string, unknown> => typeof element === 'object' && element !== null && !Array.isArray(element))
    .map((record) => ({
      sabun: fieldText(record.sabun).trim(),
      name: fieldText(record.name).trim(),
      dept: fieldText(record.dept).trim(),
      position: fieldText(record.position).trim(),
    }))
    .filter((employee) => employee.name)
}

async function requestEmployees(): Promise<Employee[]> {
  // The key travels in the query as the directory demands; nothing here logs or shows the address.
  const { status, answer } = await requestVaz(
    `${EMPLOYEE_LIST_URL}?${new URLSearchParams({ key: EMPLOYEE_DIRECTORY_KEY })}`,
    { headers: { Accept: 'application/json' }, connectTimeout: CONNECT_TIMEOUT_MS },
    () => new EmployeeDirectoryError('사원 목록 서버에 연결할 수 없습니다. 네트워크 연결을 확인해 주세요.'),
  )
  if (answer?.success !== true) throw new EmployeeDirectoryError(answerMessage(answer, `사원 목록을 가져오지 못했습니다 (HTTP ${status})`))
  const employees = normalizeEmployees(answer.data)
  if (employees.length === 0) throw new EmployeeDirectoryError('사원 목록이 비어 있습니다.')
  return employees
}

/// The directory: the kept list unless `force`, else the running request or a new one.
export function fetchEmployees(force = false): Promise<Employee[]> {
  if (kept && !force) return Promise.resolve(kept)
  if (!running) {
    running = requestEmployees()
      .then((employees) => {
        kept = employees
        return employees
      })
      .finally(() => {
        running = null
      })
  }
  return running
}

/// Forgets the kept list; for tests, which each start from a fresh page.
export function resetEmployeeDirectoryForTests(): void {
  kept = null
  running = null
}

/// Position and department, the non-empty ones joined with " · ".
export function employeeSubLabel(person: { position: string; dept: string }): string {
  return [person.position, person.dept].filter(Boolean).join(' · ')
}

const folded = (text: string) => text.replace(/\s+/g, '').toLowerCase()

/// Name matches first, then matches of employee number, department or position, each in list
/// order; blanks and letter case never count. An empty query finds nobody.
export function searchEmployees(employees: readonly Employee[], query: string, limit = DEFAULT_LIMIT): Employee[] {
  const needle = folded(query)
  if (!needle) return []
  const byName = employees.filter((employee) => folded(employee.name).includes(needle))
  const byOther = employees.filter(
    (employee) => !byName.includes(employee) && [employee.sabun, employee.dept, employee.position].some((field) => folded(field).includes(needle)),
  )
  return [...byName, ...byOther].slice(0, limit)
}
