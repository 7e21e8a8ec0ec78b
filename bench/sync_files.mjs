// Sync of a vault of 1,000 notes through the fake sync service, over two test devices (fake bridge,
// SQL plugin over better-sqlite3, a fake vault each): the first push, the pull into an empty second
// device, and a push pass with nothing changed. Reference: the same notes encrypted with WebCrypto and
// sent to the same service with Node's fetch, three at a time, without the engine.
// Usage: node bench/sync_files.mjs

import fs from 'node:fs'
import path from 'node:path'
import { startModuleServer } from './support/pageModules.mjs'

const NOTES = 1000
const server = await startModuleServer()

const note = (i) => `---\nid: ${(0x200000 + i).toString(16).padStart(16, '0')}\nkind: memo\ntitle: 메모 ${i}\n---\n\n${'본문 '.repeat(40)}${i}`

function report(name, milliseconds) {
  console.log(`${name}: ${milliseconds.toFixed(0)} ms`)
}

try {
  const { startFakeSyncServer } = await server.ssrLoadModule('/../fakes/fakeSyncServer.ts')
  const { installTestDevices } = await server.ssrLoadModule('/src/data/testing/syncDevices.ts')
  const { pushOnce } = await server.ssrLoadModule('/src/data/sync/pushPass.ts')
  const { pullOnce } = await server.ssrLoadModule('/src/data/sync/pullPass.ts')
  const { newPassContext } = await server.ssrLoadModule('/src/data/sync/syncContext.ts')
  const { encryptEnvelope } = await server.ssrLoadModule('/src/data/sync/syncEnvelope.ts')
  const { fileIdFor } = await server.ssrLoadModule('/src/data/sync/syncKeys.ts')
  const fake = await startFakeSyncServer()
  const keys = { accountId: 'a'.repeat(64), authKey: 'b'.repeat(64), encKeyRaw: crypto.getRandomValues(new Uint8Array(32)), pathKeyRaw: crypto.getRandomValues(new Uint8Array(32)) }
  const env = installTestDevices(['first', 'second'])
  try {
    const [first, second] = env.devices
    const firstCtx = newPassContext({ baseUrl: fake.address, keys })
    const secondCtx = newPassContext({ baseUrl: fake.address, keys })
    env.use(first)
    const dir = path.join(first.vault.root, 'notes', 'Bench.00000000000000aa')
    fs.mkdirSync(dir, { recursive: true })
    for (let i = 0; i < NOTES; i++) fs.writeFileSync(path.join(dir, `n${i}.${(0x200000 + i).toString(16).padStart(16, '0')}.md`), note(i))

    let started = performance.now()
    await pushOnce(firstCtx)
    report('sync_first_push_1000', performance.now() - started)
    if (fake.seq < NOTES) throw new Error(`expected ${NOTES} files on the server, found ${fake.seq}`)

    env.use(second)
    started = performance.now()
    await pullOnce(secondCtx)
    report('sync_pull_empty_device_1000', performance.now() - started)

    env.use(first)
    const before = fake.seq
    started = performance.now()
    await pushOnce(firstCtx)
    report('sync_unchanged_pass_1000', performance.now() - started)
    if (fake.seq !== before) throw new Error('an unchanged pass sent files')

    // The floor: encrypt and PUT each note straight from Node, three at a time.
    const otherKeys = { ...keys, accountId: 'c'.repeat(64) }
    const base = `${fake.address}/sync/v1/a/${otherKeys.accountId}/files/`
    started = performance.now()
    let next = 0
    await Promise.all([0, 1, 2].map(async () => {
      while (next < NOTES) {
        const i = next++
        const rel = `notes/x/n${i}.md`
        const id = await fileIdFor(otherKeys, rel)
        const body = await encryptEnvelope(otherKeys, id, rel, new TextEncoder().encode(note(i)))
        const response = await fetch(base + id, { method: 'PUT', body, headers: { Authorization: `Bearer ${otherKeys.authKey}`, 'X-Updated-Ms': String(Date.now()), 'X-Deleted': '0' } })
        await response.arrayBuffer()
      }
    }))
    report('reference_direct_put_1000', performance.now() - started)
  } finally {
    env.dispose()
    await fake.close()
  }
} finally {
  await server.close()
}
