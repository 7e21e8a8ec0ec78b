import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { ECHO_HOSTS, OFFICE_ADDRESS, startFakeEcho, traceAnswer, type EchoBehaviour, type FakeEcho } from '@fakes/fakeCompany'
import { installTestKit, type TestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { extractIpv4FromText, fetchPublicIpv4, isOfficeIpv4, normalizeIpv4 } from './officeNetwork'

describe('normalizeIpv4', () => {
  it.each([
    ['203.0.113.25', '203.0.113.25'],
    [' 203.0.113.25\n', '203.0.113.25'],
    ['::FFFF:203.0.113.25', '203.0.113.25'],
    ['010.001.000.007', '10.1.0.7'],
    ['256.1.1.1', null],
    ['1.1.1', null],
    ['1.1.1.1.1', null],
    ['1.1.1.0001', null],
    ['1.1.1.-1', null],
    ['2001:db8::1', null],
    ['', null],
  ])('%j gives %j', (text, address) => expect(normalizeIpv4(text)).toBe(address))
})

describe('extractIpv4FromText', () => {
  it.each([
    ['a plain answer with a line break', '203.0.113.25\n', '203.0.113.25'],
    ['a trace answer', traceAnswer('203.0.113.25'), '203.0.113.25'],
    ['an "IP=" line in capitals', 'h=x\nIP=198.51.100.2 extra', '198.51.100.2'],
    ['an embedded mapped address', 'you are ::ffff:192.0.2.9 today', '192.0.2.9'],
    ['a trace answer holding IPv6', traceAnswer('2001:db8::1'), null],
    ['garbage', '<html>hello</html>', null],
  ])('%s', (_, text, address) => expect(extractIpv4FromText(text)).toBe(address))
})

it.each([
  ['203.0.113.25', true],
  ['203.000.113.025', true],
  ['203.0.114.25', false],
  ['2203.0.113.25', false],
  ['not an address', false],
])('office address %j: %s', (address, inside) => expect(isOfficeIpv4(address)).toBe(inside))

describe('fetchPublicIpv4', () => {
  let kit: TestKit
  let echoes: FakeEcho[] = []

  async function startEchoes(...behaviours: EchoBehaviour[]) {
    echoes = await Promise.all(behaviours.map((behaviour) => startFakeEcho(behaviour)))
    installFakeHttp(kit.bridge, Object.fromEntries(ECHO_HOSTS.map((host, index) => [`https://${host}`, echoes[index].server.origin])))
  }

  beforeEach(() => {
    kit = installTestKit()
  })
  afterEach(async () => {
    kit.dispose()
    await Promise.all(echoes.map((echo) => echo.server.close()))
  })

  it('takes the one service that gives an address, past a hanging and a failing one', async () => {
    await startEchoes('hang', { status: 500 }, { answer: traceAnswer(OFFICE_ADDRESS) })
    await expect(fetchPublicIpv4()).resolves.toBe(OFFICE_ADDRESS)
  })

  it('gives null when no service gives an IPv4 address', async () => {
    await startEchoes({ answer: '2001:db8::1' }, { status: 500 }, { answer: traceAnswer('2001:db8::1') })
    await expect(fetchPublicIpv4()).resolves.toBeNull()
    expect(echoes.map((echo) => echo.server.requests[0]?.headers.accept)).toEqual(['text/plain', 'text/plain', 'text/plain'])
  })
})
