import { existsSync, readFileSync, writeFileSync } from 'node:fs'
import type { Page } from '@playwright/test'
import {
  createTestCa,
  outboundEnv,
  startFakeInhouse,
  startFakeVazPortal,
  type FakeInhouse,
  type FakeVazPortal,
  type InhouseEntry,
  type MultipartPart,
  type TestCa,
} from '../../fakes/index'
import { signInToCompany, startOfficeFakes, type OfficeFakes } from '../support/company'
import { collectPageErrors, expect, test as base } from '../support/shell'
import { openWorkspace } from '../support/workspace'

const ACCOUNT = { company: 'lumora', id: 'kim', password: 'pw 1' }
const IT_LEAD = '2101'
// Every byte value, so that a text decoding anywhere on the way would show.
const ATTACHED = Buffer.from(Array.from({ length: 512 }, (_, i) => (i * 7) % 256))

interface Fakes {
  ca: TestCa
  office: OfficeFakes
  vaz: FakeVazPortal
  inhouse: FakeInhouse
  savedPath: string
}

const test = base.extend<{ fakes: Fakes }>({
  fakes: async ({}, use, testInfo) => {
    const ca = createTestCa('Orvane In-house Test CA')
    const office = await startOfficeFakes(ca, ACCOUNT)
    const vaz = await startFakeVazPortal({ ca })
    const inhouse = await startFakeInhouse({ ca })
    await use({ ca, office, vaz, inhouse, savedPath: testInfo.outputPath('saved-attachment.bin') })
    await Promise.all([office.close(), vaz.server.close(), inhouse.server.close()])
    ca.dispose()
  },
  shellOptions: async ({ fakes }, use, testInfo) => {
    const script = testInfo.outputPath('dialog-answers.jsonl')
    writeFileSync(script, `${JSON.stringify(fakes.savedPath)}\n`)
    await use({ env: { ...outboundEnv(fakes.ca, [...fakes.office.servers, fakes.vaz.server, fakes.inhouse.server]), ORVANE_DIALOG_SCRIPT: script } })
  },
})

const entry = (seq: string, overrides: Partial<InhouseEntry>): InhouseEntry => ({
  seq,
  title: `요청 ${seq}`,
  reqDate: '2026-03-14',
  reqSabun: '1002',
  resSabun: '1001',
  reqFlag: '2',
  process: '1',
  ...overrides,
})

const body = (page: Page) => page.locator('.task-settings-body')
const column = (page: Page, label: string) => body(page).getByRole('region', { name: label })
const card = (page: Page, seq: string) => body(page).locator(`.qor-req-card[data-seq="${seq}"]`)
const textPart = (parts: MultipartPart[], name: string) => parts.find((part) => part.name === name && 'value' in part)

function seedService(fakes: Fakes) {
  fakes.vaz.accounts.set('kim', { password: 'vaz pw', profile: { name: '김연구', sabun: '1001', dept: '연구소' } })
  fakes.inhouse.accounts.set('kim', 'vaz pw')
  fakes.inhouse.employees = [
    { sabun: '1001', name: '김연구', deptCd: '3900', deptNm: '연구소' },
    { sabun: '1002', name: '이인사', deptCd: '1100', deptNm: '인사팀' },
    { sabun: '1003', name: '박총무', deptCd: '1200', deptNm: '총무팀', jikchkNm: '팀장' },
    { sabun: IT_LEAD, name: '최전산', deptCd: '3900', deptNm: '연구소' },
  ]
  fakes.inhouse.entries = [
    entry('11', { title: '[전산요청] 프린터 고장', resSabun: IT_LEAD, files: [{ dataSeq: '1', name: '../../설정/로그.bin', bytes: ATTACHED }] }),
    entry('12', { title: '급여 확인', content: '3월 급여를 확인해 주세요.' }),
    entry('13', { title: '전산 장비 점검', resSabun: '1003', process: '2' }),
  ]
}

async function openInhouse(page: Page, url: string) {
  await openWorkspace(page, url)
  await signInToCompany(page, ACCOUNT)
  await page.locator('.task-sidebar-account').click()
  const menu = page.getByRole('navigation', { name: '통합기능 메뉴' })
  await menu.getByRole('button', { name: 'VAZ' }).click()
  await body(page).getByLabel('아이디').fill('kim')
  await body(page).getByLabel('패스워드').fill('vaz pw')
  await body(page).getByRole('button', { name: '연동하기' }).click()
  await expect(body(page).getByText('연동되었습니다.')).toBeVisible()
  await menu.getByRole('button', { name: '사내요청' }).click()
}

test('a lab member drags only IT requests, one stage at a time and only those addressed to them or the IT lead', async ({ page, shell, fakes }) => {
  test.setTimeout(90_000)
  const errors = collectPageErrors(page)
  seedService(fakes)
  await openInhouse(page, shell.url)

  // A lab member starts on the IT requests, shown without their prefix.
  await expect(body(page).getByRole('button', { name: '전산요청', exact: true })).toHaveAttribute('aria-pressed', 'true')
  await expect(card(page, '11').locator('.qor-req-card-title')).toHaveText('프린터 고장')
  await expect(card(page, '12')).toHaveCount(0)
  await body(page).getByRole('button', { name: '전체', exact: true }).click()
  await expect(card(page, '12')).toHaveAttribute('draggable', 'false')
  await expect(card(page, '11')).toHaveAttribute('draggable', 'true')

  await card(page, '11').dragTo(column(page, '마무리'))
  await expect(body(page).locator('.qor-req-error')).toHaveText('한 단계씩만 옮길 수 있습니다 (새요청 → 진행중 → 마무리).')
  await card(page, '13').dragTo(column(page, '마무리'))
  await expect(body(page).locator('.qor-req-error')).toHaveText('요청받은 사람 본인이거나 전산팀장 앞으로 온 요청만 옮길 수 있습니다.')
  expect(fakes.inhouse.calls('/request/move')).toHaveLength(0)

  await card(page, '11').dragTo(column(page, '진행중'))
  await expect(body(page).locator('.qor-req-notice')).toHaveText('"[전산요청] 프린터 고장" 요청을 진행중(으)로 옮겼습니다.')
  await expect(column(page, '진행중').locator('.qor-req-card[data-seq="11"]')).toBeVisible()
  expect(fakes.inhouse.calls('/request/move').map((call) => JSON.parse(call.body.toString()))).toEqual([{ qorReqSeq: '11' }])
  expect(errors).toEqual([])
})

test('a new user sends a request with a file to two colleagues, replies to one and downloads an attachment', async ({ page, shell, fakes }) => {
  test.setTimeout(90_000)
  const errors = collectPageErrors(page)
  seedService(fakes)
  const confirms: string[] = []
  page.on('dialog', (dialog) => {
    confirms.push(dialog.message())
    void dialog.accept()
  })
  await openInhouse(page, shell.url)
  // The first load picks the IT filter for a lab member; the user's choice comes after it.
  await expect(card(page, '11')).toBeVisible()
  await body(page).getByRole('button', { name: '전체', exact: true }).click()

  // A request to two colleagues with one file, chosen twice.
  await body(page).getByRole('button', { name: '요청하기' }).click()
  const form = page.getByRole('dialog', { name: '사내요청 등록' })
  await form.getByText('일반요청').click()
  await form.getByLabel('제목').fill('회의실 예약 확인')
  await form.getByLabel('내용').fill('목요일 <오후> 회의실\n확인 부탁드립니다.')
  for (const name of ['이인사', '박총무']) {
    await form.getByLabel('요청받을 사람 검색').fill(name.slice(0, 2))
    await form.getByRole('option', { name: new RegExp(`^${name}`) }).click()
  }
  const file = { name: '안내.bin', mimeType: 'application/octet-stream', buffer: ATTACHED }
  await form.getByLabel('첨부파일').setInputFiles(file)
  await form.getByLabel('첨부파일').setInputFiles(file)
  await form.getByRole('button', { name: '등록하기' }).click()
  await expect(body(page).locator('.qor-req-notice')).toHaveText('요청 2건이 등록되었습니다.')
  expect(confirms).toEqual(['요청받은 사람이 2명이라 같은 내용의 요청이 2건 등록됩니다. 계속할까요?'])
  const parts = fakes.inhouse.creations[0]
  expect(textPart(parts, 'qorReceivePerSabunList')).toEqual({ name: 'qorReceivePerSabunList', value: '1002,1003' })
  expect(textPart(parts, 'qorCon')).toEqual({ name: 'qorCon', value: '목요일 &lt;오후&gt; 회의실<br>확인 부탁드립니다.' })
  const files = parts.filter((part) => part.name === 'requestFile')
  expect(files).toHaveLength(1)
  expect(Buffer.compare((files[0] as { bytes: Buffer }).bytes, ATTACHED)).toBe(0)
  await expect(column(page, '새요청').locator('.qor-req-card', { hasText: '회의실 예약 확인' })).toHaveCount(2)

  // A reply to one request; closing the detail reloads the board with its count.
  await card(page, '12').click()
  const detail = page.getByRole('dialog', { name: '사내요청 상세' })
  await expect(detail.getByText('3월 급여를 확인해 주세요.')).toBeVisible()
  await detail.getByLabel('댓글').fill('확인 후 회신드리겠습니다.')
  await detail.getByRole('button', { name: '댓글 등록' }).click()
  await expect(detail.locator('.qor-req-reply')).toContainText('확인 후 회신드리겠습니다.')
  await expect(detail.locator('.qor-req-reply-head b')).toHaveText('김연구')
  await page.keyboard.press('Escape')
  await expect(detail).toBeHidden()
  await expect(card(page, '12').locator('.qor-req-badge')).toHaveText('1')

  // The attachment saved through the save dialog, byte for byte.
  await card(page, '11').click()
  const download = page.getByRole('dialog', { name: '사내요청 상세' }).getByTitle('클릭해서 내려받기')
  await expect(download).toContainText('../../설정/로그.bin')
  await download.click()
  await expect.poll(() => (existsSync(fakes.savedPath) ? readFileSync(fakes.savedPath).length : -1), { timeout: 15_000 }).toBe(ATTACHED.length)
  expect(Buffer.compare(readFileSync(fakes.savedPath), ATTACHED)).toBe(0)
  expect(errors).toEqual([])
})
