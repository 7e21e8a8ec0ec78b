// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/react'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import type { FakeShareServer, StoredShare } from '@fakes/fakeShareServer'
import { useTestKit } from '../../data/testing/testKit'
import { eventually } from '../testing/eventually'
import { useShareFixture } from '../testing/shareFixture'
import { fmtWhen, SharedNotesPage } from './SharedNotesPage'

vi.setConfig({ testTimeout: 30_000 })

const IMAGE = '0123456789abcdef'
const fixture = useShareFixture(useTestKit())
let server: FakeShareServer
beforeEach(() => {
  server = fixture.server
})

function seed(share: Partial<StoredShare> & Pick<StoredShare, 'shareId' | 'fromUserId' | 'toUserIds'>) {
  server.shares.set(share.shareId, {
    noteUid: share.shareId.padEnd(16, '0'),
    title: `note ${share.shareId}`,
    body: `body of ${share.shareId}`,
    files: [],
    createdAt: '2026-03-01T00:00:00Z',
    updatedAt: '2026-03-01T00:00:00Z',
    ...share,
  })
}

const inboxLoads = () => server.requests().filter((request) => request.path.startsWith('/api/shares/inbox/')).length
const bodyRequests = () => server.requests().filter((request) => request.path.includes('/body/')).length
const rowTitles = () => [...document.querySelectorAll('.share-row-title')].map((row) => row.textContent)
const chipNames = () => [...document.querySelectorAll('.share-recipients .share-chip')].map((chip) => chip.textContent)
const menuItem = (text: string) => screen.getByText(text, { selector: '.task-settings-menu-item, .task-settings-menu-item *' })

async function open(confirm: (message: string) => boolean = () => true) {
  const onConfirm = vi.fn((message: string) => Promise.resolve(confirm(message)))
  render(<SharedNotesPage userId="kim" onClose={vi.fn()} onOpenLogin={vi.fn()} onConfirm={onConfirm} />)
  await loaded(1)
  return onConfirm
}

async function loaded(times: number) {
  await eventually(`load ${times}`, () => inboxLoads() === times && document.querySelector('.share-refresh .spin') === null)
}

async function pick(title: string) {
  fireEvent.click(screen.getByText(title))
  await eventually(`the body of ${title}`, () => expect(document.querySelector('.share-md')).not.toBeNull())
}

describe('SharedNotesPage', () => {
  it('asks for the company login and sends nothing without one', async () => {
    const onOpenLogin = vi.fn()
    render(<SharedNotesPage userId={null} onClose={vi.fn()} onOpenLogin={onOpenLogin} onConfirm={vi.fn()} />)
    fireEvent.click(screen.getByText('루모라 로그인'))
    expect(onOpenLogin).toHaveBeenCalled()
    expect(screen.getByText('공유 메모는 루모라 아이디 기준으로 주고받습니다.')).toBeTruthy()
    expect(server.requests()).toEqual([])
  })

  it('shows a received body sanitised, with uploaded images from the server and skipped ones as text', async () => {
    seed({
      shareId: 'r1',
      fromUserId: 'lee',
      toUserIds: ['kim'],
      body: `![chart](/attachments/2026-03/${IMAGE}.png)\n\n![lost](/attachments/2026-03/fedcba9876543210.png)\n\n<img src=x onerror="alert(1)"><script>alert(2)</script>`,
      files: [{ name: `${IMAGE}.png`, mime: 'image/png', bytes: Buffer.from([1]) }],
    })
    await open()
    fireEvent.click(menuItem('lee'))
    await pick('note r1')
    const shown = document.querySelector('.share-md')!
    expect([...shown.querySelectorAll('img')].map((img) => img.getAttribute('src'))).toEqual([
      `${server.server.origin}/api/shares/r1/files/${IMAGE}.png`,
      'x',
    ])
    expect(shown.textContent).toContain('(이미지: lost)')
    expect(shown.innerHTML).not.toMatch(/onerror|<script/)
    expect(document.querySelector('.share-content-meta')!.textContent).toBe(`lee 님이 공유 · ${fmtWhen('2026-03-01T00:00:00Z')}`)
  })

  it('shows a cached body again without a request until the sender re-shares it', async () => {
    seed({ shareId: 'r1', fromUserId: 'lee', toUserIds: ['kim'] })
    seed({ shareId: 'r2', fromUserId: 'lee', toUserIds: ['kim'] })
    await open()
    fireEvent.click(menuItem('lee'))
    await pick('note r1')
    await pick('note r2')
    await pick('note r1')
    expect(bodyRequests()).toBe(2)
    server.shares.get('r1')!.body = 'edited'
    server.shares.get('r1')!.updatedAt = '2026-03-05T00:00:00Z'
    fireEvent.click(screen.getByTitle('서버에서 다시 불러오기'))
    await loaded(2)
    await pick('note r2')
    fireEvent.click(screen.getByText('note r1'))
    await eventually('the new body', () => expect(document.querySelector('.share-md')!.textContent!.trim()).toBe('edited'))
    expect(bodyRequests()).toBe(3)
  })

  it('returns to my notes when the selected sender has nothing left after a refresh', async () => {
    seed({ shareId: 'r1', fromUserId: 'lee', toUserIds: ['kim'] })
    await open()
    fireEvent.click(menuItem('lee'))
    expect(rowTitles()).toEqual(['note r1'])
    server.shares.delete('r1')
    fireEvent.click(screen.getByTitle('서버에서 다시 불러오기'))
    await eventually('the sender to go', () => expect(document.querySelector('.task-settings-menu-item.active')!.textContent).toBe('내 메모'))
    expect(screen.getByText('받은 메모가 없습니다.')).toBeTruthy()
  })

  it('cancels one of two recipients keeping the selection, then all clearing it', async () => {
    seed({ shareId: 's1', fromUserId: 'kim', toUserIds: ['lee', 'park'], title: 'Plan' })
    const onConfirm = await open()
    await pick('Plan')
    expect(chipNames()).toEqual(['lee', 'park'])
    fireEvent.click(screen.getByTitle('lee 공유 취소'))
    await eventually('one chip', () => expect(chipNames()).toEqual(['park']))
    expect(onConfirm).toHaveBeenLastCalledWith("'Plan' 메모의 lee 공유를 취소할까요?", 'delete')
    expect(server.shares.get('s1')!.toUserIds).toEqual(['park'])
    expect(document.querySelector('.share-row.active')).not.toBeNull()
    fireEvent.click(screen.getByText('전체 공유 취소'))
    await eventually('the cleared selection', () => expect(screen.getByText('왼쪽 목록에서 메모를 선택하세요.')).toBeTruthy())
    expect(onConfirm).toHaveBeenLastCalledWith("'Plan' 메모의 공유를 모두 취소할까요? 받은 사람 모두에게서 사라집니다.", 'delete')
    expect(server.shares.has('s1')).toBe(false)
    expect(rowTitles()).toEqual([])
  })

  it('cancels nothing when the user says no', async () => {
    seed({ shareId: 's1', fromUserId: 'kim', toUserIds: ['lee'], title: 'Plan' })
    const onConfirm = await open(() => false)
    await pick('Plan')
    fireEvent.click(screen.getByText('전체 공유 취소'))
    await eventually('the question', () => expect(onConfirm).toHaveBeenCalled())
    expect(server.requests().filter((request) => request.method === 'DELETE')).toEqual([])
  })

  it('turns into the login prompt when the server refuses the login', async () => {
    server.faults.push({ status: 401, prefix: '/api/shares/inbox/' })
    await open()
    await eventually('the login prompt', () => expect(screen.getByText('루모라 로그인이 만료되었습니다. 다시 로그인해 주세요.')).toBeTruthy())
  })
})
