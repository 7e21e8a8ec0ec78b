import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeVazPortal, type FakeVazPortal } from '@fakes/fakeVazPortal'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { EmployeeDirectoryError, employeeSubLabel, fetchEmployees, resetEmployeeDirectoryForTests, searchEmployees, type Employee } from './employeeDirectory'

// A key made up for this run; the real one is configuration of the build.
const { TEST_KEY } = vi.hoisted(() => ({ TEST_KEY: [...crypto.getRandomValues(new Uint8Array(16))].map((b) => b.toString(16).padStart(2, '0')).join('') }))
vi.mock('../../host/buildConfig', async (original) => ({ ...(await original<object>()), EMPLOYEE_DIRECTORY_KEY: TEST_KEY }))

describe('fetchEmployees', () => {
  const kit = useTestKit()
  let portal: FakeVazPortal

  beforeEach(async () => {
    resetEmployeeDirectoryForTests()
    portal = await startFakeVazPortal()
    portal.directoryKey = TEST_KEY
    portal.employees = [
      { sabun: ' 101 ', name: ' 김하나 ', dept: '개발팀', position: '대리' },
      { sabun: '102', name: '' },
    ]
    installFakeHttp(kit.bridge, portal.redirects)
  })
  afterEach(() => portal.server.close())

  it("sends the build's key, shares one request among callers and keeps the list until forced", async () => {
    const warn = vi.spyOn(console, 'warn')
    const error = vi.spyOn(console, 'error')
    const [first, second] = await Promise.all([fetchEmployees(), fetchEmployees()])
    expect(first).toEqual([{ sabun: '101', name: '김하나', dept: '개발팀', position: '대리' }])
    expect(second).toBe(first)
    expect(portal.directoryRequests().map((request) => request.url)).toEqual([`/employeeList.jsp?key=${TEST_KEY}`])
    expect(await fetchEmployees()).toBe(first)
    portal.employees.push({ sabun: '103', name: '박셋' })
    expect((await fetchEmployees(true)).map((employee) => employee.name)).toEqual(['김하나', '박셋'])
    expect(portal.directoryRequests()).toHaveLength(2)
    const logged = [...warn.mock.calls, ...error.mock.calls].flat().map(String).join('\n')
    expect(logged).not.toContain(TEST_KEY)
  })

  it('tells a refused key, an empty list, a broken gateway and an unreachable server apart, and retries after each', async () => {
    portal.directoryKey = 'another key'
    await expect(fetchEmployees()).rejects.toThrow(/^접근 키가 올바르지 않습니다\.$/)
    portal.directoryKey = TEST_KEY
    portal.employees = [{ sabun: '1', name: ' ' }]
    await expect(fetchEmployees()).rejects.toThrow(/^사원 목록이 비어 있습니다\.$/)
    portal.mode = 'broken'
    await expect(fetchEmployees()).rejects.toThrow(/^사원 목록을 가져오지 못했습니다 \(HTTP 502\)$/)
    await portal.server.close()
    const refusal = await fetchEmployees().catch((failure: unknown) => failure)
    expect(refusal).toBeInstanceOf(EmployeeDirectoryError)
    expect((refusal as Error).message).toBe('사원 목록 서버에 연결할 수 없습니다. 네트워크 연결을 확인해 주세요.')
    expect((refusal as Error).message).not.toContain(TEST_KEY)
  })
})

describe('searchEmployees', () => {
  const people: Employee[] = [
    { sabun: '2001', name: '이개발', dept: '김포지사', position: '과장' },
    { sabun: '2002', name: '김 포', dept: '인사팀', position: '' },
    { sabun: '3001', name: 'Park Lee', dept: 'QA', position: 'Lead' },
  ]
  it.each([
    ['', []],
    ['  ', []],
    ['김포', ['김 포', '이개발']],
    ['parklee', ['Park Lee']],
    ['200', ['이개발', '김 포']],
    ['lead', ['Park Lee']],
    ['없는사람', []],
  ])('%j finds %j', (query, names) => expect(searchEmployees(people, query).map((person) => person.name)).toEqual(names))

  it('lists at most the limit', () => {
    const many = Array.from({ length: 30 }, (_, i) => ({ sabun: String(i), name: `사원${i}`, dept: '', position: '' }))
    expect(searchEmployees(many, '사원')).toHaveLength(20)
  })

  it('labels position and department', () => {
    expect([employeeSubLabel(people[0]), employeeSubLabel(people[1]), employeeSubLabel({ position: '', dept: '' })]).toEqual(['과장 · 김포지사', '인사팀', ''])
  })
})
