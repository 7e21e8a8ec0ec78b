// Outside services that every shell of a test reaches unless the test sends them elsewhere. Each
// answers as one with nothing to say, so a page that asks them on start logs no failed request.
import { readFileSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { createTestCa, ECHO_HOSTS, OUTSIDE_ADDRESS, startFakeEcho, startFakeServer } from '../../fakes/index'

export const HOLIDAY_HOST = 'holidays.lumora.example'

interface QuietServices {
  caPath: string
  /** ORVANE_CONNECT_TO entries, one per host. */
  connectTo: string[]
}

let started: Promise<QuietServices> | null = null

// One set per test worker, for the worker's life.
function quietServices(): Promise<QuietServices> {
  started ??= (async () => {
    const ca = createTestCa('Orvane Quiet Services CA')
    process.once('exit', () => ca.dispose())
    const holidays = await startFakeServer({ hostname: HOLIDAY_HOST, ca })
    holidays.on('GET', /.*/, { status: 200, headers: { 'Content-Type': 'application/json' }, body: '{"data":[]}' })
    // The public-address echoes place every shell outside the office network.
    const echoes = await Promise.all(ECHO_HOSTS.map((host) => startFakeEcho({ answer: OUTSIDE_ADDRESS }, { ca, host })))
    return { caPath: ca.certPath, connectTo: [holidays.connectTo, ...echoes.map((echo) => echo.server.connectTo)] }
  })()
  return started
}

/**
 * The environment with the quiet services added: hosts the caller routes itself stay the caller's,
 * and a test authority of the caller is trusted together with the quiet one (a bundle in `folder`).
 */
export async function withQuietServices(env: Record<string, string>, folder: string): Promise<Record<string, string>> {
  const quiet = await quietServices()
  const own = (env.ORVANE_CONNECT_TO ?? '').split(',').filter(Boolean)
  const routed = new Set(own.map((entry) => entry.split(':')[0]))
  const connectTo = [...own, ...quiet.connectTo.filter((entry) => !routed.has(entry.split(':')[0]))]
  let ca = quiet.caPath
  if (env.ORVANE_EXTRA_CA) {
    ca = path.join(folder, 'test-authorities.pem')
    const given = env.ORVANE_EXTRA_CA.startsWith('-----BEGIN') ? env.ORVANE_EXTRA_CA : readFileSync(env.ORVANE_EXTRA_CA, 'utf8')
    writeFileSync(ca, given + '\n' + readFileSync(quiet.caPath, 'utf8'))
  }
  return { ...env, ORVANE_CONNECT_TO: connectTo.join(','), ORVANE_EXTRA_CA: ca }
}
