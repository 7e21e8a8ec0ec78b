import { beforeEach, describe, expect, it, vi } from 'vitest'
import type { Database } from '../host'
import { getDb } from './db'
import { earlyRead } from './earlyRead'
import { useTestKit } from './testing/testKit'

useTestKit()

beforeEach(async () => {
  await getDb()
})

async function folderNames(): Promise<string[]> {
  const db = await getDb()
  return (await db.select<{ name: string }>('SELECT name FROM projects ORDER BY id')).map((row) => row.name)
}

async function addFolder(name: string): Promise<void> {
  await sendFolderWrite(await getDb(), name)
}

function sendFolderWrite(db: Database, name: string): Promise<unknown> {
  return db.execute('INSERT INTO projects (uid, name) VALUES (?, ?)', [`uid-${name}`, name])
}

describe('early reads', () => {
  it('hands out the early answer once, without reading again, while nothing was written', async () => {
    await addFolder('a')
    const read = vi.fn(folderNames)
    const early = earlyRead(read)
    early.start()
    expect(await early.take()).toEqual(['a'])
    expect(read).toHaveBeenCalledTimes(1)
    await addFolder('b')
    expect(await early.take()).toEqual(['a', 'b'])
    expect(read).toHaveBeenCalledTimes(2)
  })

  it('reads anew after a write sent after the early read', async () => {
    const early = earlyRead(folderNames)
    early.start()
    await addFolder('late')
    expect(await early.take()).toEqual(['late'])
  })

  it('sends nothing while a write is on its way, which the read might overtake', async () => {
    const read = vi.fn(folderNames)
    const early = earlyRead(read)
    const writing = sendFolderWrite(await getDb(), 'late')
    early.start()
    expect(read).not.toHaveBeenCalled()
    await writing
    expect(await early.take()).toEqual(['late'])
  })

  it('reads anew when the early read failed', async () => {
    const read = vi.fn<() => Promise<string[]>>().mockRejectedValueOnce(new Error('busy')).mockImplementation(folderNames)
    const early = earlyRead(read)
    early.start()
    expect(await early.take()).toEqual([])
    expect(read).toHaveBeenCalledTimes(2)
  })

  it.each([
    ['answered', () => folderNames()],
    ['failed', () => Promise.reject(new Error('busy'))],
  ])('start resolves once the read it sent is %s, without rejecting', async (_, settle) => {
    let finish = () => undefined as void
    const gate = new Promise<void>((resolve) => (finish = resolve))
    const early = earlyRead(() => gate.then(settle))
    let started = false
    const starting = early.start().then(() => (started = true))
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(started).toBe(false)
    finish()
    await starting
    expect(started).toBe(true)
  })

  it('shows an arrived answer without taking it, until a write is sent', async () => {
    await addFolder('a')
    const read = vi.fn(folderNames)
    const early = earlyRead(read)
    const starting = early.start()
    expect(early.answered()).toBeNull()
    await starting
    const shown = early.answered()
    expect(shown).toEqual(['a'])
    expect(await early.take()).toBe(shown)
    expect(read).toHaveBeenCalledTimes(1)
    expect(early.answered()).toBeNull()

    const again = earlyRead(folderNames)
    await again.start()
    await addFolder('b')
    expect(again.answered()).toBeNull()
    expect(await again.take()).toEqual(['a', 'b'])
  })

  it('shows nothing for a failed read', async () => {
    const early = earlyRead(() => Promise.reject(new Error('busy')))
    await early.start()
    expect(early.answered()).toBeNull()
  })

  it('start resolves at once when a write kept the read from going out', async () => {
    const read = vi.fn(folderNames)
    const writing = sendFolderWrite(await getDb(), 'late')
    await earlyRead(read).start()
    expect(read).not.toHaveBeenCalled()
    await writing
  })
})
