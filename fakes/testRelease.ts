// A release built for a test: the program with a test signing key in place of the release key, a
// newer package of it, and minisign signatures made with that key.
import { createHash, generateKeyPairSync, randomBytes, sign, type KeyObject } from 'node:crypto'
import { chmodSync, readFileSync, writeFileSync } from 'node:fs'
import path from 'node:path'

export interface TestRelease {
  /** The program to start: the build with the test key. */
  program: string
  currentVersion: string
  version: string
  /** The newer program, as the update server hands it out. */
  packageBytes: Buffer
  /** The package's signature in the form an update answer carries it. */
  signature: string
}

/** Replaces the one occurrence of `from` by `to` (of the same length), as another build would have it. */
function patchOnce(bytes: Buffer, from: string, to: string): Buffer {
  if (Buffer.byteLength(from) !== Buffer.byteLength(to)) throw new RangeError(`"${to}" must be as long as "${from}"`)
  const at = bytes.indexOf(from)
  if (at < 0 || bytes.indexOf(from, at + 1) >= 0) throw new RangeError(`"${from}" is not in the program exactly once`)
  const patched = Buffer.from(bytes)
  patched.write(to, at)
  return patched
}

function rawPublicKey(key: KeyObject): Buffer {
  return key.export({ format: 'der', type: 'spki' }).subarray(-32)
}

function minisignSignature(data: Buffer, keyId: Buffer, secret: KeyObject): string {
  const signature = sign(null, createHash('blake2b512').update(data).digest(), secret)
  const trusted = 'timestamp:1\tfile:orvane-note'
  const global = sign(null, Buffer.concat([signature, Buffer.from(trusted)]), secret)
  const file =
    'untrusted comment: signature from minisign secret key\n' +
    Buffer.concat([Buffer.from('ED'), keyId, signature]).toString('base64') +
    `\ntrusted comment: ${trusted}\n${global.toString('base64')}\n`
  return Buffer.from(file).toString('base64')
}

/**
 * Copies `executable` into `folder` with a fresh test key and makes the package of the next major
 * version. `appConfig` is the configuration file compiled into the program.
 */
export function makeTestRelease(executable: string, appConfig: string, folder: string): TestRelease {
  const config = JSON.parse(readFileSync(appConfig, 'utf8')) as { version: string; plugins: { updater: { pubkey: string } } }
  const { publicKey, privateKey } = generateKeyPairSync('ed25519')
  const keyId = randomBytes(8)
  const keyFile =
    `untrusted comment: minisign public key ${keyId.toString('hex').toUpperCase()}\n` +
    `${Buffer.concat([Buffer.from('Ed'), keyId, rawPublicKey(publicKey)]).toString('base64')}\n`
  const program = patchOnce(readFileSync(executable), config.plugins.updater.pubkey, Buffer.from(keyFile).toString('base64'))
  const version = config.version.replace(/^\d+/, (major) => String(Number(major) + 1))
  const packageBytes = patchOnce(program, `"version": "${config.version}"`, `"version": "${version}"`)

  const programPath = path.join(folder, 'orvane-note')
  writeFileSync(programPath, program)
  chmodSync(programPath, 0o755)
  return { program: programPath, currentVersion: config.version, version, packageBytes, signature: minisignSignature(packageBytes, keyId, privateKey) }
}
