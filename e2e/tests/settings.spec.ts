import { createHash } from 'node:crypto'
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { test as base, type Page } from '@playwright/test'
import { createTestCa, makeTestRelease, outboundEnv, startFakeServer, type FakeServer, type TestCa } from '../../fakes/index'
import { EXECUTABLE, expect, freePort, startShell, type RunningShell, type ShellOptions } from '../support/shell'
import { createFolder, openWorkspace } from '../support/workspace'

const APP_CONFIG = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../shell/config/app.json')
const UPDATE_TARGET = '/api/updater/latest?target=linux&arch=x86_64'

/// A shell over its own folders (`home`), which a test starts once it knows its options.
const test = base.extend<{ home: string; startIn: (options: ShellOptions) => Promise<RunningShell> }>({
  home: async ({}, use) => {
    const home = realpathSync(mkdtempSync(path.join(tmpdir(), 'orvane-settings-')))
    await use(home)
    rmSync(home, { recursive: true, force: true })
  },
  startIn: async ({ home }, use) => {
    const started: RunningShell[] = []
    await use(async (options) => {
      const shell = await startShell(options, home)
      started.push(shell)
      return shell
    })
    await Promise.all(started.map((shell) => shell.stop()))
  },
})

async function openSettingsTab(page: Page, tab: string) {
  await page.getByRole('button', { name: '설정', exact: true }).click()
  await expect(page.getByRole('heading', { name: '설정' })).toBeVisible()
  await page.getByRole('navigation', { name: '설정 탭' }).getByRole('button', { name: tab }).click()
}

/// The folder files of a vault, as "name/_folder.md" without the uids (the inbox "할일" among them).
function folderFiles(vault: string): string[] {
  const notes = path.join(vault, 'notes')
  if (!existsSync(notes)) return []
  return readdirSync(notes)
    .filter((entry) => existsSync(path.join(notes, entry, '_folder.md')))
    .map((entry) => `${entry.replace(/\.[0-9a-z]{16}$/, '')}/_folder.md`)
    .sort()
}

async function saveServerAddress(page: Page, typed: string, stored: string) {
  const input = page.getByLabel('서버 주소')
  await input.fill(typed)
  await input.press('Enter')
  await expect(page.locator('.server-section .task-settings-saved')).toHaveText('저장됨')
  await expect(input).toHaveValue(stored)
}

test('moves the notes into an empty folder picked in the dialog, on the same fixed port across the restart', async ({ page, home, startIn }) => {
  const target = path.join(home, 'moved-notes')
  mkdirSync(target)
  const script = path.join(home, 'dialog-answers.jsonl')
  writeFileSync(script, `${JSON.stringify(target)}\n`)
  const port = await freePort()
  const shell = await startIn({ env: { ORVANE_PORT: String(port), ORVANE_DIALOG_SCRIPT: script } })
  const defaultVault = path.join(shell.dataDir, 'vault')

  await openWorkspace(page, shell.url)
  await createFolder(page, '옮길폴더')
  await expect.poll(() => folderFiles(defaultVault)).toEqual(['옮길폴더/_folder.md', '할일/_folder.md'])

  await openSettingsTab(page, '저장소 변경')
  const current = page.locator('.vault-path-row', { hasText: '현재 위치' }).locator('.vault-path')
  await expect(current).toHaveText(defaultVault)
  await expect(page.getByRole('button', { name: '기본 위치로 복원' })).toHaveCount(0)
  await page.getByRole('button', { name: '폴더 선택...' }).click()
  await expect(page.locator('.vault-target .vault-path')).toHaveText(target)
  await expect(page.locator('.vault-target')).toContainText('빈 폴더입니다.')
  await page.getByRole('button', { name: '현재 노트를 이 위치로 이전' }).click()
  const dialog = page.getByRole('dialog', { name: '저장 위치 변경' })
  await expect(dialog).toContainText('현재 노트 전체를 아래 위치로 복사한 뒤 사용합니다.')
  await expect(dialog.locator('.vault-path')).toHaveText(target)
  await dialog.getByRole('button', { name: '변경' }).click()

  // The program replaces itself; the new image must be able to listen on the same port.
  const next = await shell.printedUrl(2)
  expect(new URL(next).port).toBe(String(port))
  expect(next).not.toBe(shell.url)
  await openWorkspace(page, next)
  await expect(page.locator('.task-project-row', { hasText: '옮길폴더' })).toBeVisible()
  expect(folderFiles(target)).toEqual(['옮길폴더/_folder.md', '할일/_folder.md'])

  // The running program writes to the new folder; the old one is left as it was, as a backup.
  await createFolder(page, '새위치')
  await expect.poll(() => folderFiles(target)).toEqual(['새위치/_folder.md', '옮길폴더/_folder.md', '할일/_folder.md'])
  expect(folderFiles(defaultVault)).toEqual(['옮길폴더/_folder.md', '할일/_folder.md'])

  await openSettingsTab(page, '저장소 변경')
  await expect(current).toHaveText(target)
  await expect(page.getByRole('button', { name: '기본 위치로 복원' })).toBeVisible()
})

const sha256 = (bytes: Buffer) => createHash('sha256').update(bytes).digest('hex')

test.describe('updates', () => {
  let ca: TestCa
  let updates: FakeServer
  test.beforeEach(async () => {
    ca = createTestCa()
    updates = await startFakeServer({ hostname: 'updates.orvane.test', ca })
  })
  test.afterEach(async () => {
    await updates.close()
    ca.dispose()
  })

  test('checks, installs with progress and restarts into the new version', async ({ page, home, startIn }) => {
    test.setTimeout(180_000)
    const release = makeTestRelease(EXECUTABLE, APP_CONFIG, home)
    updates.on('GET', '/api/updater/latest', {
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({
        version: release.version,
        notes: '고친 점',
        pub_date: '2025-06-01T03:04:05+09:00',
        platforms: { 'linux-x86_64': { url: `${updates.origin}/package`, signature: release.signature } },
      }),
    })
    // In pieces with pauses, so the page has progress to show.
    updates.on('GET', '/package', async (_, response) => {
      response.writeHead(200, { 'Content-Length': String(release.packageBytes.length) })
      const piece = 4 << 20
      for (let at = 0; at < release.packageBytes.length; at += piece) {
        if (!response.write(release.packageBytes.subarray(at, at + piece))) await new Promise((resolve) => response.once('drain', resolve))
        await new Promise((resolve) => setTimeout(resolve, 40))
      }
      response.end()
    })
    const shell = await startIn({ executable: release.program, env: outboundEnv(ca, [updates]) })

    await openWorkspace(page, shell.url)
    await openSettingsTab(page, '업데이트')
    const section = page.locator('.update-section')
    await expect(section.locator('.web-access-meta').first()).toHaveText(`현재 버전: ${release.currentVersion}`)
    await saveServerAddress(page, ' updates.orvane.test/ ', updates.origin)

    await page.getByRole('button', { name: '업데이트 확인' }).click()
    await expect(section.locator('.update-available')).toContainText(`새 버전 ${release.version} 이 있습니다. (2025-06-01)`)
    await expect(section.locator('.web-access-meta').first()).toHaveText(
      `현재 버전: ${release.currentVersion} · 서버 최신: ${release.version}`,
    )
    expect(updates.requests.map((request) => request.url)).toEqual([UPDATE_TARGET])

    await page.getByRole('button', { name: '업데이트 설치' }).click()
    const totalMb = `${(release.packageBytes.length / 1024 / 1024).toFixed(1)} MB`
    await expect(section.locator('.update-progress .web-access-meta')).toHaveText(
      new RegExp(`^\\d{1,3}% \\(\\d+\\.\\d MB / ${totalMb.replace('.', '\\.')}\\)$`),
    )
    await expect(section.locator('.web-access-status')).toHaveText('업데이트 설치 완료 — 재시작하면 새 버전이 적용됩니다.', {
      timeout: 60_000,
    })
    expect(sha256(readFileSync(release.program))).toBe(sha256(release.packageBytes))

    await page.getByRole('button', { name: '지금 재시작' }).click()
    await openWorkspace(page, await shell.printedUrl(2))
    await openSettingsTab(page, '업데이트')
    await expect(page.locator('.update-section .web-access-meta').first()).toHaveText(`현재 버전: ${release.version}`)
  })
})

test('diagnoses the connection against local fakes and copies the report', async ({ page, context, startIn }) => {
  const ca = createTestCa()
  const server = await startFakeServer()
  const ipEcho = await startFakeServer({ hostname: 'api.ipify.org', ca })
  try {
    server.on('GET', '/api/updater/latest', { headers: { 'Content-Length': '42' }, body: 'x'.repeat(42) })
    ipEcho.on('GET', '/', { status: 503 })
    const shell = await startIn({ env: { ...outboundEnv(ca, [ipEcho]), NO_PROXY: 'intranet.example' } })
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: shell.origin })

    await openWorkspace(page, shell.url)
    await openSettingsTab(page, '업데이트')
    await saveServerAddress(page, server.origin, server.origin)
    await page.getByRole('button', { name: '연결 진단' }).click()
    const report = page.locator('.net-diag-report')
    await expect(report).toHaveText(/## 요청 결과/)

    const text = (await report.textContent())!
    // Times vary, and the desktop's own proxy settings are whatever this machine has.
    const comparable = text
      .replace(/^(\[Orvane Note 연결 진단\] )\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/m, '$1<now>')
      .replace(/\(\d+ms\)$/gm, '(<n>ms)')
      .replace(/(## OS 프록시 설정\n)(?:.*\n)*?(해석된 프록시: )/, '$1$2')
    expect(comparable).toBe(
      [
        '[Orvane Note 연결 진단] <now>',
        `플랫폼: linux x86_64 · 앱 ${JSON.parse(readFileSync(APP_CONFIG, 'utf8')).version}`,
        '',
        '## 환경 변수 프록시',
        'NO_PROXY=intranet.example',
        '',
        '## OS 프록시 설정',
        '해석된 프록시: 직접 연결',
        '',
        '## 요청 결과',
        'OK  서버(기본 클라이언트) (<n>ms)',
        `     ${server.origin}${UPDATE_TARGET}`,
        '     HTTP 200 OK, 42 bytes',
        'OK  서버(프록시 없이) (<n>ms)',
        `     ${server.origin}${UPDATE_TARGET}`,
        '     HTTP 200 OK, 42 bytes',
        'FAIL 공인 IP 조회 (<n>ms)',
        '     https://api.ipify.org/',
        '     HTTP 503 Service Unavailable',
      ].join('\n'),
    )
    expect(server.requests.map((request) => `${request.method} ${request.url}`)).toEqual([`GET ${UPDATE_TARGET}`, `GET ${UPDATE_TARGET}`])

    await page.getByRole('button', { name: '결과 복사' }).click()
    await expect(page.getByRole('button', { name: '복사됨' })).toBeVisible()
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(text)
  } finally {
    await Promise.all([server.close(), ipEcho.close()])
    ca.dispose()
  }
})
