import { mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import type { Page } from '@playwright/test'
import { expect, test, type RunningShell } from '../support/shell'
import { openWorkspace, selectRows } from '../support/workspace'

const FOLDER_UID = 'aaaaaaaaaaaaaaa1'
const CARD_UID = 'bbbbbbbbbbbbbbb1'
const LATER_UID = 'bbbbbbbbbbbbbbb2'
// Named after the imported title, so that the page writes the card back under the same name.
const CARD_REL = `notes/Outside.${FOLDER_UID}/from-outside.${CARD_UID}.md`

function cardText(title: string, updated: string, uid = CARD_UID): string {
  return `---\nid: ${uid}\nkind: memo\ntitle: ${title}\ncompleted: false\nhidden: false\nfavorite: false\n` +
    `created: ${updated}\nupdated: ${updated}\n---\n\nwritten outside`
}

async function storedTitle(shell: RunningShell, uid = CARD_UID): Promise<string | null> {
  return (await selectRows<{ title: string }>(shell, 'SELECT title FROM project_items WHERE uid = ?', [uid]))[0]?.title ?? null
}

/// How many reads of the card file the page asked for so far.
function countCardReads(page: Page): () => number {
  let reads = 0
  page.on('request', (request) => {
    if (request.url().endsWith('/__ipc/vault_read_entries') && (request.postData() ?? '').includes(CARD_REL)) reads++
  })
  return () => reads
}

test('a card file written outside is imported within two seconds; the page\'s own write-back is not', async ({ page, shell }) => {
  const reads = countCardReads(page)
  await openWorkspace(page, shell.url)
  const file = path.join(shell.dataDir, 'vault', ...CARD_REL.split('/'))
  mkdirSync(path.dirname(file), { recursive: true })

  writeFileSync(file, cardText('from outside', '2026-03-01T10:00:00.000+09:00'))
  await expect.poll(() => storedTitle(shell), { timeout: 2000 }).toBe('from outside')

  // An older copy loses to the row: the page writes the row back, and must not import that echo.
  writeFileSync(file, cardText('stale copy', '2020-01-01T00:00:00.000+09:00'))
  await expect.poll(() => readFileSync(file, 'utf8'), { timeout: 5000 }).toContain('title: from outside')
  const afterWriteBack = reads()
  // The watcher reports in order, so once a later outside file is imported the echo has been handled.
  writeFileSync(path.join(path.dirname(file), `later.${LATER_UID}.md`), cardText('later', '2026-03-02T10:00:00.000+09:00', LATER_UID))
  await expect.poll(() => storedTitle(shell, LATER_UID)).toBe('later')
  expect(reads()).toBe(afterWriteBack)
  expect(await storedTitle(shell)).toBe('from outside')
})
