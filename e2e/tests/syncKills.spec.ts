// Two real shells sync one account while both edit, rename and delete notes, the server fails some
// answers, and one shell is killed with SIGKILL while its push or pull waits on the server; it starts
// again over the same folders. After settling both vaults must be the same, with every edit a device
// had saved and no deleted note back.
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { printFigure, reliabilityRuns, seededRandom, type SeededRandom } from '../../web/src/host/testing/reliabilityRuns'
import { startFakeSyncServer, type FakeSyncServer, type SyncChaos } from '../../fakes/index'
import { answerGate } from '../../fakes/answerGate'
import { expect, test } from '../support/shell'
import { openDevice, openSettingsTab, syncNow, type SyncDevice, turnSyncOn, closeSettings } from '../support/syncDevices'
import { createFolder, selectRows } from '../support/workspace'

// Answers that fail and come back on the next pass; a stall would only wait out the request time-out.
const CHAOS: SyncChaos[] = ['drop', 500, 429, 409, 'reorder', 'repeat']
const SETTLE_LIMIT = 10
const FIRST_CARDS = 4

interface Device extends SyncDevice {
  name: string
  /// The server address this device was given: the two differ in host, so the fake tells them apart.
  address: string
}

interface Card {
  title: string
  body: string
}

/// What the user last did to each note, by uid: its title and body, or deleted.
type Model = Map<string, Card | 'deleted'>

/// A note file as the app writes it; the id is quoted, as a uid of digits alone would read as a number.
function noteFile(title: string, uid: string, body: string, updated: number): string {
  const stamp = new Date(updated).toISOString().replace('Z', '+00:00')
  return `---\nid: "${uid}"\nkind: memo\ntitle: ${title}\ncompleted: false\nhidden: false\nfavorite: false\n` +
    `created: 2026-03-01T10:00:00.000+09:00\nupdated: ${stamp}\n---\n\n${body}\n`
}

function vaultOf(device: Device): string {
  return path.join(device.shell.dataDir, 'vault')
}

/// The note files of a vault below notes/, path to content.
function notesOf(device: Device): Record<string, string> {
  const root = path.join(vaultOf(device), 'notes')
  const files: Record<string, string> = {}
  for (const rel of readdirSync(root, { recursive: true, encoding: 'utf8' }).sort()) {
    if (rel.endsWith('.md')) files[rel] = readFileSync(path.join(root, rel), 'utf8')
  }
  return files
}

/// The file of the note with this uid in the folder, or null.
function fileOfUid(device: Device, folder: string, uid: string): string | null {
  const dir = path.join(vaultOf(device), folder)
  const name = readdirSync(dir).find((entry) => entry.endsWith(`.${uid}.md`))
  return name ? path.join(dir, name) : null
}

async function cardsOf(device: Device): Promise<Map<string, Card>> {
  const rows = await selectRows<{ uid: string; title: string; content: string }>(device.shell, 'SELECT uid, title, content FROM project_items')
  return new Map(rows.map((row) => [row.uid, { title: row.title, body: row.content.trim() }]))
}

function newUid(random: SeededRandom): string {
  return Array.from({ length: 16 }, () => '0123456789abcdef'[random.int(16)]).join('')
}

/// Edits the device makes to the notes it owns this run, as another editor on the vault would: a new
/// body, a new title (and so a new file name), a deletion with its tombstone, sometimes a new note.
function edit(device: Device, folder: string, owned: string[], model: Model, random: SeededRandom, run: number) {
  const now = Date.now()
  for (const uid of owned) {
    const card = model.get(uid)
    if (card === undefined || card === 'deleted') continue
    const file = fileOfUid(device, folder, uid)!
    const choice = random.int(4)
    if (choice === 0) {
      mkdirSync(path.join(vaultOf(device), '.lumoranote', 'tombstones'), { recursive: true })
      writeFileSync(path.join(vaultOf(device), '.lumoranote', 'tombstones', `${uid}.json`),
        JSON.stringify({ type: 'item', deleted_at: new Date(now).toISOString() }))
      rmSync(file)
      model.set(uid, 'deleted')
    } else if (choice === 1) {
      const title = `${card.title.split('-r')[0]}-r${run}${device.name}`
      rmSync(file)
      writeFileSync(path.join(vaultOf(device), folder, `${title}.${uid}.md`), noteFile(title, uid, card.body, now))
      model.set(uid, { ...card, title })
    } else {
      const body = `${device.name} ${run} ${random.int(1000)}`
      writeFileSync(file, noteFile(card.title, uid, body, now))
      model.set(uid, { ...card, body })
    }
  }
  // Every run each device has a new note, so that each has something to push and to pull.
  const uid = newUid(random)
  const card = { title: `new-${device.name}${run}`, body: `${device.name} new ${run}` }
  writeFileSync(path.join(vaultOf(device), folder, `${card.title}.${uid}.md`), noteFile(card.title, uid, card.body, now))
  model.set(uid, card)
}

/// Waits until the device's database holds what its own vault edits say: the device has them.
async function untilImported(device: Device, owned: Set<string>, model: Model) {
  const expected = () => [...model].filter(([uid]) => owned.has(uid)).map(([uid, card]) => [uid, card === 'deleted' ? null : card])
  await expect.poll(async () => {
    const cards = await cardsOf(device)
    return [...model].filter(([uid]) => owned.has(uid)).map(([uid]) => [uid, cards.get(uid) ?? null])
  }, { message: `${device.name} imports its own edits`, timeout: 20_000 }).toEqual(expected())
}

/// One pass asked for and awaited: the button is enabled again once the pass is over.
async function passOn(device: Device) {
  const button = device.page.getByRole('button', { name: '지금 동기화' })
  await expect(button).toBeEnabled({ timeout: 90_000 })
  await syncNow(device.page)
  await expect(device.page.getByTestId('sync-status')).not.toContainText('동기화 중', { timeout: 90_000 })
}

/// Holds the device's next `kind` request ("put": a push, "files": a pull) at the server; `reached`
/// resolves once one waits there.
function holdNext(device: Device, fake: FakeSyncServer, kind: string) {
  const gate = answerGate()
  const release = gate.hold()
  let arrived = () => undefined as void
  const reached = new Promise<void>((resolve) => (arrived = resolve))
  const host = new URL(device.address).host
  fake.holdAnswer = (requestKind, request) => {
    if (requestKind !== kind || request.headers.host !== host) return null
    arrived()
    return gate.passed()
  }
  return {
    reached,
    release: () => {
      fake.holdAnswer = null
      release()
    },
  }
}

/// Kills the device's shell once its held request waits at the server, asking for a pass when none
/// is running, and starts it again over the same folders.
async function killWhenHeld(device: Device, fake: FakeSyncServer, held: ReturnType<typeof holdNext>, kind: string): Promise<Device> {
  try {
    const button = device.page.getByRole('button', { name: '지금 동기화' })
    const waiting = await Promise.race([held.reached.then(() => true), new Promise<boolean>((resolve) => setTimeout(() => resolve(false), 2000))])
    if (!waiting && (await button.isEnabled())) await syncNow(device.page)
    await Promise.race([
      held.reached,
      new Promise((_, reject) =>
        setTimeout(() => {
          const seen = fake.log().slice(-12).map((request) => `${request.method} ${request.headers.host} ${request.path.replace(/[0-9a-f]{64}/, '…')}`)
          reject(new Error(`${device.name} sent no ${kind} request within 30 s; the server's last requests:\n${seen.join('\n')}`))
        }, 30_000)),
    ])
    await device.shell.kill()
  } finally {
    held.release()
  }
  const browser = device.page.context().browser()!
  await device.page.context().close()
  const again = await openDevice(browser, device.shell.home)
  await openSettingsTab(again.page, '데이터 동기화')
  return { ...again, name: device.name, address: device.address }
}

test('two shells converge under server faults and a SIGKILL mid push or pull: no saved edit lost, no deletion back', async ({ browser }) => {
  const { seed, runs, describe: described } = reliabilityRuns(1)
  test.setTimeout(120_000 + runs * 240_000)
  const random = seededRandom(seed)
  const fake = await startFakeSyncServer()
  const port = new URL(fake.address).port
  const devices: Device[] = [
    { ...(await openDevice(browser)), name: 'A', address: fake.address },
    { ...(await openDevice(browser)), name: 'B', address: `http://localhost:${port}` },
  ]
  try {
    await turnSyncOn(devices[0], fake, true, devices[0].address)
    await turnSyncOn(devices[1], fake, false, devices[1].address)
    await closeSettings(devices[0].page)
    await createFolder(devices[0].page, '장애폴더')
    const model: Model = new Map()
    let folder = ''
    await expect.poll(async () => {
      const rows = await selectRows<{ rel_path: string }>(devices[0].shell,
        "SELECT v.rel_path FROM vault_index v JOIN projects p ON p.uid = v.uid WHERE p.name = '장애폴더' AND v.entity_type = 'project'")
      folder = rows[0]?.rel_path.replace(/\/_folder\.md$/, '') ?? ''
      return folder
    }).not.toBe('')
    for (let i = 0; i < FIRST_CARDS; i++) {
      const uid = newUid(random)
      const card = { title: `card-${i}`, body: 'first' }
      writeFileSync(path.join(vaultOf(devices[0]), folder, `${card.title}.${uid}.md`), noteFile(card.title, uid, card.body, Date.now()))
      model.set(uid, card)
    }
    await untilImported(devices[0], new Set(model.keys()), model)
    await openSettingsTab(devices[0].page, '데이터 동기화')
    await passOn(devices[0])
    await passOn(devices[1])
    await expect.poll(async () => (await cardsOf(devices[1])).size, { timeout: 30_000 }).toBeGreaterThanOrEqual(FIRST_CARDS)

    let lost = 0
    let resurrected = 0
    let slowest = 0
    for (let run = 0; run < runs; run++) {
      const trace = `run ${run} (${described()})`
      const live = [...model].filter(([, card]) => card !== 'deleted').map(([uid]) => uid)
      const ownedByA = new Set(live.filter(() => random.int(2) === 0))
      const before = new Set(model.keys())
      // Held from before the edits: the victim may push on its own, or pull as soon as the other pushes.
      const victim = random.int(2)
      const other = devices[1 - victim]
      const kind = random.int(2) === 0 ? 'put' : 'files'
      const held = holdNext(devices[victim], fake, kind)
      edit(devices[0], folder, [...ownedByA], model, random, run)
      edit(devices[1], folder, live.filter((uid) => !ownedByA.has(uid)), model, random, run)
      const madeBy = (device: Device) => new Set([...model.keys()].filter((uid) =>
        before.has(uid) ? ownedByA.has(uid) === (device.name === 'A') : fileOfUid(device, folder, uid) !== null))
      await untilImported(devices[0], madeBy(devices[0]), model)
      await untilImported(devices[1], madeBy(devices[1]), model)

      fake.chaos = () => (random.next() < 0.2 ? random.pick(CHAOS) : null)
      await passOn(other)
      fake.chaos = null
      console.log(`${trace}: ${devices[victim].name} killed mid ${kind === 'put' ? 'push' : 'pull'}`)
      devices[victim] = await killWhenHeld(devices[victim], fake, held, kind)

      let rounds = 0
      for (; rounds < SETTLE_LIMIT; rounds++) {
        const seen = JSON.stringify(devices.map(notesOf))
        for (const device of devices) await passOn(device)
        const after = devices.map(notesOf)
        if (JSON.stringify(after) === seen && JSON.stringify(after[0]) === JSON.stringify(after[1])) break
      }
      slowest = Math.max(slowest, rounds + 1)
      expect(notesOf(devices[1]), `the vaults after ${trace}`).toEqual(notesOf(devices[0]))
      for (const device of devices) {
        // The database follows its vault a moment later, through the watcher's echo.
        const wanted = new Map([...model].filter(([, card]) => card !== 'deleted') as [string, Card][])
        const known = async () => new Map([...(await cardsOf(device))].filter(([uid]) => model.has(uid)))
        await expect.poll(known, { timeout: 20_000 }).toEqual(wanted).catch(() => undefined)
        const cards = await known()
        for (const [uid, card] of model) {
          if (card === 'deleted') {
            const back = cards.has(uid) || fileOfUid(device, folder, uid) !== null
            if (back) console.log(`${trace}: ${uid} is back on ${device.name}`)
            resurrected += back ? 1 : 0
          } else if (JSON.stringify(cards.get(uid)) !== JSON.stringify(card)) {
            console.log(`${trace}: ${uid} on ${device.name} is ${JSON.stringify(cards.get(uid))}, saved as ${JSON.stringify(card)}`)
            lost += 1
          }
        }
      }
    }
    printFigure('sync_shells_lost_edits', lost, 'edits')
    printFigure('sync_shells_resurrected_deletions', resurrected, 'notes')
    printFigure('sync_shells_rounds_to_convergence', slowest, 'rounds')
    expect([lost, resurrected], described()).toEqual([0, 0])
  } finally {
    fake.holdAnswer = null
    await Promise.all(devices.map((device) => device.shell.stop()))
    for (const device of devices) if (existsSync(device.shell.home)) rmSync(device.shell.home, { recursive: true, force: true })
    await fake.close()
  }
})
