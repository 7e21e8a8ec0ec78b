import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { startFakeVazPortal, type FakeVazPortal, type VazEncoding } from '@fakes/fakeVazPortal'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { parseVazAccount, serializeVazAccount, vazLogin } from './vazAccount'

describe('vazLogin', () => {
  const kit = useTestKit()
  let portal: FakeVazPortal

  beforeEach(async () => {
    portal = await startFakeVazPortal()
    portal.accounts.set('kim', { password: 'p&w 1', profile: { name: '김하나', sabun: '20301', dept: '개발팀' } })
    installFakeHttp(kit.bridge, portal.redirects)
  })
  afterEach(() => portal.server.close())

  it.each<VazEncoding>(['utf-8', 'euc-kr', 'euc-kr-undeclared'])('links with a %s answer and gives the profile as texts', async (encoding) => {
    portal.encoding = encoding
    expect(await vazLogin('kim', 'p&w 1')).toEqual({ id: 'kim', name: '김하나', sabun: '20301', dept: '개발팀', email: '', phone: '' })
    const sent = portal.logins()[0]
    expect(new URLSearchParams(sent.body.toString('utf8')).get('password')).toBe('p&w 1')
    expect(sent.headers['content-type']).toBe('application/x-www-form-urlencoded')
  })

  it('shows the portal refusal, a non-JSON failure by its status, and an unreachable portal', async () => {
    await expect(vazLogin('kim', 'wrong')).rejects.toThrow(/^아이디 또는 비밀번호가 일치하지 않습니다\.$/)
    portal.mode = 'broken'
    await expect(vazLogin('kim', 'p&w 1')).rejects.toThrow(/^로그인에 실패했습니다 \(HTTP 502\)$/)
    await portal.server.close()
    await expect(vazLogin('kim', 'p&w 1')).rejects.toThrow('VAZ 서버에 연결할 수 없습니다. 사내망 연결을 확인해 주세요.')
  })
})

describe('the stored account', () => {
  it.each([
    ['', null],
    ['not json', null],
    ['[1]', null],
    ['"text"', null],
    ['{"id":"kim","sabun":20301,"name":null}', { id: 'kim', name: '', sabun: '20301', dept: '', email: '', phone: '' }],
  ])('%j reads as %j', (text, account) => expect(parseVazAccount(text)).toEqual(account))

  it('reads back what it stores', () => {
    const account = { id: 'kim', name: '김하나', sabun: '1', dept: 'd', email: 'e', phone: 'p' }
    expect(parseVazAccount(serializeVazAccount(account))).toEqual(account)
  })
})
