// @vitest-environment jsdom
import { File as NodeFile } from 'node:buffer'
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeInhouse, type FakeInhouse, type InhouseEntry } from '@fakes/fakeInhouse'
import { updateAppSettings } from '../../../data/settings/settingsStore'
import { useTestKit } from '../../../data/testing/testKit'
import { installFakeHttp } from '../../../host/testing/fakeHttp'
import { IT_TEAM_SABUN } from '../../../integrations/company/inhouseRequestRules'
import { resetInhouseForTests, type InhouseEmployee } from '../../../integrations/company/inhouseRequests'
import { eventually } from '../../testing/eventually'
import { InhouseRequestFormModal } from './InhouseRequestFormModal'
import { InhouseRequestSection } from './InhouseRequestSection'

vi.setConfig({ testTimeout: 30_000 })

const kit = useTestKit()
let fake: FakeInhouse

const entry = (seq: string, overrides: Partial<InhouseEntry> = {}): InhouseEntry => ({
  seq,
  title: `요청 ${seq}`,
  reqDate: '2026-03-14',
  reqSabun: '1001',
  resSabun: '1002',
  reqFlag: '2',
  process: '1',
  ...overrides,
})

async function linkAs(sabun: string) {
  await updateAppSettings({ vaz_login_id: 'kim', vaz_password: 'pw', vaz_account: JSON.stringify({ id: 'kim', sabun }) })
}

beforeEach(async () => {
  resetInhouseForTests()
  fake = await startFakeInhouse()
  fake.accounts.set('kim', 'pw')
  fake.employees = [
    { sabun: '1001', name: '김연구', deptCd: '3900', deptNm: '연구소' },
    { sabun: '1002', name: '이인사', deptCd: '1100', deptNm: '인사팀' },
    { sabun: '1003', name: '박총무', deptCd: '1200', deptNm: '총무팀' },
    { sabun: IT_TEAM_SABUN, name: '최전산', deptCd: '3900', deptNm: '연구소' },
  ]
  installFakeHttp(kit.bridge, fake.redirects)
})
afterEach(async () => {
  cleanup()
  vi.restoreAllMocks()
  await fake.server.close()
})

const column = (label: string) => screen.getByRole('region', { name: label })
const cardTitles = (label: string) => [...column(label).querySelectorAll('.qor-req-card-title')].map((title) => title.textContent)

describe('InhouseRequestSection', () => {
  it('starts a lab member on IT requests with plain titles, and lets them drag IT cards only', async () => {
    await linkAs('1001')
    fake.entries = [entry('1', { title: '[전산요청] 프린터', resSabun: IT_TEAM_SABUN }), entry('2', { process: '2' }), entry('3', { process: '3', reqFlag: '1' })]
    render(<InhouseRequestSection />)
    await eventually('the board', () => expect(cardTitles('새요청')).toEqual(['프린터']))
    expect(screen.getByRole('button', { name: '전산요청' }).getAttribute('aria-pressed')).toBe('true')
    expect(within(column('진행중')).getByText('요청 없음')).toBeTruthy()
    fireEvent.click(screen.getByRole('button', { name: '전체' }))
    expect(cardTitles('새요청')).toEqual(['[전산요청] 프린터'])
    expect(cardTitles('진행중')).toEqual(['요청 2'])
    const draggable = [...document.querySelectorAll('.qor-req-card')].map((card) => [card.getAttribute('data-seq'), card.getAttribute('draggable')])
    expect(draggable).toEqual([
      ['1', 'true'],
      ['2', 'false'],
      ['3', 'false'],
    ])
    expect(screen.getByText(/^3건 · \d\d:\d\d 기준$/)).toBeTruthy()
    // The user's choice survives a reload.
    fireEvent.click(screen.getByRole('button', { name: '새로고침' }))
    await eventually('the reloaded board', () => expect(fake.listCalls()).toHaveLength(2))
    await eventually('the cards again', () => expect(cardTitles('진행중')).toEqual(['요청 2']))
  })

  it('lets no one outside the lab drag, and shows the completed table and its empty text', async () => {
    await linkAs('1002')
    fake.entries = [entry('1', { title: '전산 점검' }), entry('9', { process: '4', emergency: true, replies: [{ sabun: '1002', content: 'ok', regDate: '2026-03-14T10:00' }] })]
    render(<InhouseRequestSection />)
    await eventually('the board', () => expect(cardTitles('새요청')).toEqual(['전산 점검']))
    expect(document.querySelector('.qor-req-card')!.getAttribute('draggable')).toBe('false')
    fireEvent.click(screen.getByRole('button', { name: '완료보기' }))
    const table = await screen.findByRole('table', { name: '완료된 요청' })
    expect([...table.querySelectorAll('tbody td')].map((cell) => cell.textContent)).toEqual(['2026-03-14', '긴급요청 9', '김연구', '이인사', '1개', ''])
    expect(fake.listCalls()[1].body.qorReqProcess).toBe('4')
    fireEvent.click(screen.getByRole('button', { name: '내 요청' }))
    fireEvent.change(screen.getByLabelText('검색어'), { target: { value: '없는 말' } })
    fake.entries = []
    fireEvent.keyDown(screen.getByLabelText('검색어'), { key: 'Enter' })
    expect(await screen.findByText('조건에 맞는 완료된 요청이 없습니다.')).toBeTruthy()
    expect(fake.listCalls()[2].body.keyWord).toBe('없는 말')
  })

  it('shows the office-network refusal in place of the board', async () => {
    await linkAs('1002')
    fake.offsite = true
    render(<InhouseRequestSection />)
    expect(await screen.findByText('사내요청은 사내망에서만 사용할 수 있습니다.')).toBeTruthy()
    expect(screen.queryByRole('region', { name: '새요청' })).toBeNull()
  })

  it('acknowledges with an empty reply and reloads the section when the detail closes', async () => {
    await linkAs('1002')
    fake.entries = [entry('1', { content: '<p>본문</p>', files: [{ dataSeq: '1', name: 'a.txt', bytes: Buffer.from('abc') }] })]
    render(<InhouseRequestSection />)
    fireEvent.click(await screen.findByText('요청 1'))
    const dialog = await screen.findByRole('dialog', { name: '사내요청 상세' })
    await within(dialog).findByText('본문')
    expect(within(dialog).getByTitle('클릭해서 내려받기').textContent).toBe('a.txt0.0 KB')
    fireEvent.click(within(dialog).getByRole('button', { name: '댓글 등록' }))
    await within(dialog).findByText('확인하였습니다.')
    expect(fake.replyPosts[0][1]).toEqual({ name: 'qorReplyCon', value: '확인하였습니다.' })
    // The focus left with the disabled button; Escape still closes the detail.
    fireEvent.keyDown(document.body, { key: 'Escape' })
    await eventually('the reload after the reply', () => expect(fake.listCalls()).toHaveLength(2))
    expect(screen.queryByRole('dialog')).toBeNull()
  })
})

describe('InhouseRequestFormModal', () => {
  const employee = (sabun: string, name: string): InhouseEmployee => ({
    sabun,
    name,
    deptCd: '',
    deptNm: '',
    positionNm: '',
    jikchkNm: '',
    absence: '',
    active: true,
  })
  const staff = [employee('1001', '나'), employee('1002', '가나'), employee('1003', '가다'), employee('1004', '가라')]

  beforeEach(async () => {
    await linkAs('1001')
    // Node's request reads no body made of jsdom's FormData and File: a browser has only one kind.
    vi.stubGlobal('FormData', (await new Response('a=b', { headers: { 'content-type': 'application/x-www-form-urlencoded' } }).formData()).constructor)
    vi.stubGlobal('File', NodeFile)
  })
  afterEach(() => vi.unstubAllGlobals())

  const pick = (label: string, query: string, name: string) => {
    const field = screen.getByLabelText(label)
    fireEvent.focus(field)
    fireEvent.change(field, { target: { value: query } })
    fireEvent.click(screen.getByRole('option', { name: new RegExp(`^${name}`) }))
  }

  it('confirms a request to three receivers, attaches a file chosen twice once and reports three requests', async () => {
    const done = vi.fn()
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true)
    render(<InhouseRequestFormModal employees={staff} mySabun="1001" onClose={() => undefined} onDone={done} />)
    fireEvent.click(screen.getByText('일반요청'))
    fireEvent.change(screen.getByLabelText('제목'), { target: { value: '점검' } })
    fireEvent.change(screen.getByLabelText('내용'), { target: { value: '내용' } })
    const receivers = screen.getByLabelText('요청받을 사람 검색')
    fireEvent.focus(receivers)
    fireEvent.change(receivers, { target: { value: '나' } })
    // The user is not offered as a receiver.
    expect(screen.getAllByRole('option').map((option) => option.textContent)).toEqual(['가나1002'])
    fireEvent.click(screen.getByRole('option'))
    pick('요청받을 사람 검색', '가다', '가다')
    pick('요청받을 사람 검색', '가라', '가라')
    const file = new NodeFile(['bytes'], '보고서.pdf')
    const input = screen.getByLabelText<HTMLInputElement>('첨부파일')
    fireEvent.change(input, { target: { files: [file] } })
    fireEvent.change(input, { target: { files: [new NodeFile(['bytes'], '보고서.pdf')] } })
    expect(document.querySelectorAll('.qor-req-form .qor-req-chip')).toHaveLength(4)

    fireEvent.click(screen.getByRole('button', { name: '등록하기' }))
    expect(confirm).toHaveBeenCalledWith('요청받은 사람이 3명이라 같은 내용의 요청이 3건 등록됩니다. 계속할까요?')
    expect(fake.creations).toHaveLength(0)
    fireEvent.click(screen.getByRole('button', { name: '등록하기' }))
    await eventually('the notice', () => expect(done).toHaveBeenCalledWith('요청 3건이 등록되었습니다.'))
    const parts = fake.creations[0]
    expect(parts.filter((part) => part.name === 'requestFile').map((part) => 'fileName' in part && part.fileName)).toEqual(['보고서.pdf'])
    expect(parts.find((part) => part.name === 'qorReceivePerSabunList')).toEqual({ name: 'qorReceivePerSabunList', value: '1002,1003,1004' })
  })

  it('shows the first failed check and sends nothing', async () => {
    render(<InhouseRequestFormModal employees={staff} mySabun="1001" onClose={() => undefined} onDone={() => undefined} />)
    fireEvent.click(screen.getByText('전산요청'))
    expect(screen.getByLabelText<HTMLInputElement>('제목').value).toBe('[전산요청] ')
    fireEvent.click(screen.getByRole('button', { name: '등록하기' }))
    expect(screen.getByText('제목을 입력하세요.')).toBeTruthy()
    fireEvent.change(screen.getByLabelText('제목'), { target: { value: '[전산요청] [전산요청] 모니터' } })
    expect(screen.getByLabelText<HTMLInputElement>('제목').value).toBe('[전산요청] 모니터')
    fireEvent.click(screen.getByText('기타'))
    expect(screen.getByLabelText<HTMLInputElement>('제목').value).toBe('모니터')
    fireEvent.change(screen.getByLabelText('내용'), { target: { value: '내용' } })
    pick('요청받을 사람 검색', '가나', '가나')
    fireEvent.click(screen.getByRole('button', { name: '등록하기' }))
    expect(screen.getByText('처리요청은 희망완료일이 필요합니다.')).toBeTruthy()
    expect(fake.creations).toHaveLength(0)
  })

  it('replaces receivers from the address book, leaving out invitees and the user', async () => {
    render(<InhouseRequestFormModal employees={staff} mySabun="1001" onClose={() => undefined} onDone={() => undefined} />)
    pick('초대받을 사람 검색', '가라', '가라')
    // Escape closes the address book alone, leaving the form open beneath it.
    fireEvent.click(screen.getAllByRole('button', { name: '주소록' })[0])
    fireEvent.keyDown(document.body, { key: 'Escape' })
    expect(screen.queryByRole('dialog', { name: /^주소록/ })).toBeNull()
    expect(screen.getByRole('dialog', { name: '사내요청 등록' })).toBeTruthy()
    fireEvent.click(screen.getAllByRole('button', { name: '주소록' })[0])
    const book = screen.getByRole('dialog', { name: '주소록 — 요청받을 사람' })
    expect([...book.querySelectorAll('tbody tr')].map((row) => row.children[2].textContent)).toEqual(['가나', '가다'])
    expect(within(book).getByText('인원 2명 / 선택 0명')).toBeTruthy()
    fireEvent.click(within(book).getByLabelText('검색된 인원 전체 선택/해제'))
    fireEvent.change(within(book).getByLabelText('검색어'), { target: { value: '가다' } })
    fireEvent.click(within(book).getByText('가다'))
    fireEvent.click(within(book).getByRole('button', { name: '확인' }))
    expect(screen.queryByRole('dialog', { name: /^주소록/ })).toBeNull()
    expect([...document.querySelectorAll('.qor-req-picker')].map((picker) => picker.textContent)).toEqual(['가나', '가라'])
  })
})
