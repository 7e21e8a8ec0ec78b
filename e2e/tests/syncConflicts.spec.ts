// Two real shells with their vault watches running edit one memo at nearly the same time. The later
// version wins on both, and the other is kept on both as a new card titled " (충돌 사본)".
import { mkdirSync, utimesSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { expect, test, type RunningShell } from '../support/shell'
import { closeSettings, folderRel, openSettingsTab, syncNow, type SyncDevice, withSyncedPair } from '../support/syncDevices'
import { createFolder, selectRows } from '../support/workspace'

const CARD_UID = 'cccccccccccccc02'
// Enough rounds that a race showing one time in two slips through all of them once in 64 runs.
const ROUNDS = 6

/// A card file as the app writes it; its update time is the file's time, as an edit here would set.
function cardText(body: string, updatedMs: number): string {
  const updated = new Date(updatedMs).toISOString().replace('Z', '+00:00')
  return `---\nid: ${CARD_UID}\nkind: memo\ntitle: shared-card\ncompleted: false\nhidden: false\nfavorite: false\n` +
    `created: 2026-03-01T10:00:00.000+09:00\nupdated: ${updated}\n---\n\n${body}\n`
}

/// The cards of the device as "title: body", sorted.
async function cardsOf(shell: RunningShell): Promise<string[]> {
  const rows = await selectRows<{ title: string; content: string }>(shell, 'SELECT title, content FROM project_items')
  return rows.map((row) => `${row.title}: ${row.content.trim()}`).sort()
}

test('two devices editing one memo within a second keep both versions, the earlier one as a conflict copy', async ({ browser }) => {
  test.setTimeout(300_000)
  await withSyncedPair(browser, async (a, b, fake) => {
    await closeSettings(a.page)
    await createFolder(a.page, '충돌폴더')
    await expect.poll(() => folderRel(a.shell, '충돌폴더')).not.toBeNull()
    const folder = (await folderRel(a.shell, '충돌폴더'))!.replace(/\/_folder\.md$/, '')
    const write = (device: SyncDevice, body: string, mtimeMs: number) => {
      const file = path.join(device.shell.dataDir, 'vault', ...`${folder}/shared-card.${CARD_UID}.md`.split('/'))
      mkdirSync(path.dirname(file), { recursive: true })
      writeFileSync(file, cardText(body, mtimeMs))
      utimesSync(file, mtimeMs / 1000, mtimeMs / 1000)
    }

    write(a, 'base', Date.now())
    await expect.poll(() => cardsOf(a.shell)).toEqual(['shared-card: base'])
    await openSettingsTab(a.page, '데이터 동기화')
    await openSettingsTab(b.page, '데이터 동기화')
    await syncNow(a.page)
    await expect.poll(() => cardsOf(b.shell), { timeout: 30_000 }).toEqual(['shared-card: base'])

    // Every text the error toast shows, as the pages saw it.
    for (const device of [a, b]) {
      await device.page.evaluate(() => {
        const seen: string[] = []
        ;(window as unknown as { toasts: string[] }).toasts = seen
        new MutationObserver(() => {
          const text = document.querySelector('.error-toast')?.textContent ?? ''
          if (text && seen[seen.length - 1] !== text) seen.push(text)
        }).observe(document.body, { subtree: true, childList: true, characterData: true })
      })
    }
    const toasts = async () => (await Promise.all([a, b].map((device) =>
      device.page.evaluate(() => (window as unknown as { toasts: string[] }).toasts.splice(0))))).flat()

    let current = 'base'
    const copies: string[] = []
    for (let round = 1; round <= ROUNDS; round++) {
      // The later edit alternates between the devices; the two land 0.4 s apart, and the earlier one
      // reaches the server first.
      const [later, earlier] = round % 2 === 0 ? [a, b] : [b, a]
      const now = Date.now()
      const puts = fake.log('put').length
      write(earlier, `round ${round} earlier`, now)
      write(later, `round ${round} later`, now + 400)
      await syncNow(earlier.page)
      await expect.poll(() => fake.log('put').length, { message: `round ${round}: the earlier edit sent` }).toBeGreaterThan(puts)
      await syncNow(later.page)
      current = `round ${round} later`
      copies.push(`shared-card (충돌 사본): round ${round} earlier`)
      const expected = [`shared-card: ${current}`, ...copies].sort()
      for (const device of [a, b]) {
        await expect.poll(async () => {
          // A copy made by the other device goes out with its next pass.
          await syncNow(device.page)
          return cardsOf(device.shell)
        }, { message: `round ${round}: both versions on device ${device === a ? 'A' : 'B'}`, timeout: 60_000, intervals: [2_000] })
          .toEqual(expected)
      }
      if (round === 1) {
        expect(await toasts()).toEqual(['다른 기기와 동시에 수정되어, 덮어쓰인 내용을 "shared-card (충돌 사본)" 카드로 남겼습니다'])
      }
    }
  })
})
