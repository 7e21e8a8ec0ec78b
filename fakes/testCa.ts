// A certificate authority made at test time with openssl, and server certificates it signs.
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'

export interface ServerCertificate {
  key: string
  cert: string
}

export interface TestCa {
  /** PEM file of the authority's certificate: the value for ORVANE_EXTRA_CA. */
  certPath: string
  /** A certificate for these host names (and 127.0.0.1), signed by this authority. */
  issue: (hostnames: string[]) => ServerCertificate
  dispose: () => void
}

function openssl(args: string[], cwd: string): void {
  execFileSync('openssl', args, { cwd, stdio: ['ignore', 'ignore', 'pipe'] })
}

/** Creates a fresh authority in its own temporary folder; `dispose` removes it. */
export function createTestCa(name = 'Orvane Test CA'): TestCa {
  const dir = mkdtempSync(path.join(tmpdir(), 'orvane-ca-'))
  openssl(
    ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '2', '-subj', `/CN=${name}`,
      '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign',
      '-keyout', 'ca.key', '-out', 'ca.pem'],
    dir,
  )
  let serial = 0
  return {
    certPath: path.join(dir, 'ca.pem'),
    issue: (hostnames) => {
      const base = `server-${++serial}`
      const names = [...hostnames.map((host) => `DNS:${host}`), 'IP:127.0.0.1'].join(',')
      writeFileSync(path.join(dir, `${base}.ext`), `subjectAltName=${names}\nextendedKeyUsage=serverAuth\n`)
      openssl(['req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-subj', `/CN=${hostnames[0] ?? 'localhost'}`,
        '-keyout', `${base}.key`, '-out', `${base}.csr`], dir)
      openssl(['x509', '-req', '-in', `${base}.csr`, '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-days', '2',
        '-extfile', `${base}.ext`, '-out', `${base}.pem`], dir)
      return { key: readFileSync(path.join(dir, `${base}.key`), 'utf8'), cert: readFileSync(path.join(dir, `${base}.pem`), 'utf8') }
    },
    dispose: () => rmSync(dir, { recursive: true, force: true }),
  }
}
