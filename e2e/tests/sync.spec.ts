import { mkdirSync, utimesSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { expect, test, type RunningShell } from '../support/shell'
import { closeSettings, folderRel, openSettingsTab, syncNow, SYNC_PASSKEY, type SyncDevice, withSyncedPair } from '../support/syncDevices'
import { createFolder, selectRows } from '../support/workspace'

const CARD_UID = 'cccccccccccccc01'

// The title stays the same, so that the file keeps its name and only the body travels.
function cardText(body: string, updated: string): string {
  return `---\nid: ${CARD_UID}\nkind: memo\ntitle: shared-card\ncompleted: false\nhidden: false\nfavorite: false\n` +
    `created: 2026-03-01T10:00:00.000+09:00\nupdated: ${updated}\n---\n\n${body}`
}

async function cardBody(shell: RunningShell): Promise<string | null> {
  return (await selectRows<{ content: string }>(shell, 'SELECT content FROM project_items WHERE uid = ?', [CARD_UID]))[0]?.content?.trim() ?? null
}

test('two devices converge through the sync server: a new note appears on the other, a conflict keeps the later edit', async ({ browser }) => {
  test.setTimeout(120_000)
  await withSyncedPair(browser, async (a, b, fake) => {
    // The keys stay encrypted at rest, and the passkey is nowhere.
    const stored = await selectRows<{ key: string; value: string }>(a.shell, 'SELECT key, value FROM app_settings')
    expect(stored.find((row) => row.key === 'sync_keys')?.value).toMatch(/^enc:v1:/)
    expect(stored.some((row) => String(row.value).includes(SYNC_PASSKEY))).toBe(false)

    await closeSettings(a.page)
    await createFolder(a.page, '공유폴더')
    await expect.poll(() => folderRel(a.shell, '공유폴더')).not.toBeNull()
    const folder = (await folderRel(a.shell, '공유폴더'))!.replace(/\/_folder\.md$/, '')
    const cardRel = `${folder}/shared-card.${CARD_UID}.md`
    const write = (device: SyncDevice, body: string, updated: string, mtimeMs: number) => {
      const file = path.join(device.shell.dataDir, 'vault', ...cardRel.split('/'))
      mkdirSync(path.dirname(file), { recursive: true })
      writeFileSync(file, cardText(body, updated))
      utimesSync(file, mtimeMs / 1000, mtimeMs / 1000)
    }

    write(a, 'made on A', '2026-03-02T10:00:00.000+09:00', Date.now())
    await expect.poll(() => cardBody(a.shell)).toBe('made on A')
    await openSettingsTab(a.page, '데이터 동기화')
    await syncNow(a.page)
    await expect.poll(() => cardBody(b.shell), { timeout: 20_000 }).toBe('made on A')
    await expect.poll(() => folderRel(b.shell, '공유폴더')).toBe(`${folder}/_folder.md`)

    // Both edit the card before either pushes; B's edit is the later one.
    const now = Date.now()
    write(a, 'edited on A', '2026-03-03T10:00:00.000+09:00', now + 1000)
    write(b, 'edited on B', '2026-03-03T10:00:05.000+09:00', now + 5000)
    await expect.poll(() => cardBody(b.shell)).toBe('edited on B')
    await syncNow(a.page)
    await openSettingsTab(b.page, '데이터 동기화')
    await syncNow(b.page)
    await expect.poll(() => cardBody(a.shell), { timeout: 30_000 }).toBe('edited on B')
    await expect.poll(() => cardBody(b.shell), { timeout: 10_000 }).toBe('edited on B')
    expect(fake.log('put').length).toBeGreaterThan(2)
  })
})
