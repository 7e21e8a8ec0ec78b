import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { expect, startShell, test, type RunningShell } from '../support/shell'
import { selectRows } from '../support/workspace'

const FOLDER_DIR = 'notes/Work.aaaaaaaaaaaaaaa1'
const UPDATED = '2026-03-01T10:00:00.000+09:00'

function cardText(uid: string, title: string): string {
  return `---\nid: ${uid}\nkind: memo\ntitle: ${title}\ncompleted: false\nhidden: false\nfavorite: false\n` +
    `created: ${UPDATED}\nupdated: ${UPDATED}\n---\n\nbody`
}

async function storedTitles(shell: RunningShell): Promise<string[]> {
  return (await selectRows<{ title: string }>(shell, 'SELECT title FROM project_items ORDER BY title')).map((row) => row.title)
}

test.describe('a vault with a file that is not UTF-8', () => {
  let home: string
  let shell: RunningShell
  const badRel = `${FOLDER_DIR}/bad.bbbbbbbbbbbbbbb9.md`

  test.beforeEach(async () => {
    home = mkdtempSync(path.join(tmpdir(), 'orvane-reconcile-'))
    const vault = path.join(home, 'data', 'com.lumora.orvanenote', 'vault')
    const put = (rel: string, content: string | Buffer) => {
      mkdirSync(path.dirname(path.join(vault, rel)), { recursive: true })
      writeFileSync(path.join(vault, rel), content)
    }
    put(`${FOLDER_DIR}/_folder.md`, `---\nid: aaaaaaaaaaaaaaa1\ntitle: Work\nstatus: active\ncreated: ${UPDATED}\nupdated: ${UPDATED}\n---`)
    put(`${FOLDER_DIR}/first.bbbbbbbbbbbbbbb1.md`, cardText('bbbbbbbbbbbbbbb1', 'first'))
    put(badRel, Buffer.concat([Buffer.from(cardText('bbbbbbbbbbbbbbb9', 'bad')), Buffer.from([0xff, 0xfe])]))
    put(`${FOLDER_DIR}/second.bbbbbbbbbbbbbbb2.md`, cardText('bbbbbbbbbbbbbbb2', 'second'))
    shell = await startShell({}, home)
  })
  test.afterEach(async () => {
    await shell.stop()
    rmSync(home, { recursive: true, force: true })
  })

  test('the start-up imports the other files, skips that one and reports it', async ({ page }) => {
    const warnings: string[] = []
    page.on('console', (message) => {
      if (message.type() === 'warning') warnings.push(message.text())
    })
    await page.goto(shell.url)
    await expect(page.getByTestId('app-root')).toHaveAttribute('data-startup', 'done')
    expect(await storedTitles(shell)).toEqual(['first', 'second'])
    expect(warnings.filter((line) => line.includes(badRel))).toEqual([expect.stringContaining('[vault] 읽을 수 없는 파일 건너뜀:')])
  })
})
