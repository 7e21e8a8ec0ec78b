// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/react'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import type { FakeShareServer } from '@fakes/fakeShareServer'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { getSharedNote, recordShared } from '../../data/share/shareState'
import { useTestKit } from '../../data/testing/testKit'
import { eventually } from '../testing/eventually'
import { settle } from '../testing/mount'
import { useShareFixture } from '../testing/shareFixture'
import { ShareNoteModal } from './ShareNoteModal'

vi.setConfig({ testTimeout: 30_000 })

const NOTE = 'aaaaaaaaaaaaaaaa'
const kit = useTestKit()
const fixture = useShareFixture(kit)
let server: FakeShareServer
beforeEach(() => {
  server = fixture.server
})

const field = () => screen.getByPlaceholderText<HTMLInputElement>('아이디 검색')
const primary = () => document.querySelector<HTMLButtonElement>('.qor-room-btn-primary')!
const rows = () => [...document.querySelectorAll('.share-result-row')].map((row) => row.textContent)
const chips = () => [...document.querySelectorAll('.share-selected-chips:not(.share-existing) .share-chip')].map((chip) => chip.textContent)
const searches = () => server.requests().filter((request) => request.path.startsWith('/api/qor-users/search/')).map((request) => request.path.slice(22))
const type = (text: string) => fireEvent.change(field(), { target: { value: text } })

async function open() {
  const onShared = vi.fn()
  const onClose = vi.fn()
  render(<ShareNoteModal noteUid={NOTE} title="Plan" content="hello" onShared={onShared} onClose={onClose} />)
  await eventually('my share id', () => expect(field().disabled).toBe(false))
  return { onShared, onClose }
}

describe('ShareNoteModal', () => {
  it('sends one search for quick typing and drops the answer to an older text', async () => {
    server.users.push('lee', 'leo', 'lee2')
    let release: () => void = () => undefined
    const held = new Promise<void>((resolve) => (release = resolve))
    server.server.on('GET', '/api/qor-users/search/le', async (_request, response) => {
      await held
      response.writeHead(200, { 'Content-Type': 'application/json' })
      response.end(JSON.stringify({ users: ['lee', 'leo', 'lee2'] }))
    })
    await open()
    type('l')
    type('le')
    await server.server.nextRequest('/api/qor-users/search/le')
    type('lee2')
    await eventually('the answer for "lee2"', () => expect(rows()).toEqual(['lee2']))
    release()
    await eventually('the older answer to arrive', () => fixture.answersRead === 2)
    await settle()
    expect(rows()).toEqual(['lee2'])
    expect(searches()).toEqual(['le', 'lee2'])
  })

  it('never lists or adds my own id, nor an id that already has the note', async () => {
    recordShared(NOTE, 'Plan', 'hello', { shareId: 's1', toUserIds: ['lee'], uploadedFiles: 0, skippedFiles: 0 })
    server.users.push('kim', 'lee')
    await open()
    expect(document.querySelector('.share-existing')!.textContent).toBe('현재 1명에게 공유 중lee')
    for (const id of ['kim', 'lee']) {
      type(id)
      await eventually(`the search for ${id}`, () => expect(document.querySelector('.share-results-empty')?.textContent).toBe('검색 결과가 없습니다.'))
      fireEvent.keyDown(field(), { key: 'Enter' })
      expect(rows()).toEqual([])
    }
    expect(chips()).toEqual([])
    expect(primary().textContent).toBe('공유')
    expect(primary().disabled).toBe(true)
    type('park')
    await eventually('the direct row', () => expect(rows()).toEqual(["'park' 아이디로 직접 추가"]))
    fireEvent.click(document.querySelector('.share-result-add')!)
    expect(chips()).toEqual(['park'])
    expect(primary().textContent).toBe('1명 추가 공유')
  })

  it('adds the single listed result on Enter whatever its case, but never while composing', async () => {
    server.users.push('Lee.Kim')
    await open()
    type('lee.k')
    await eventually('the result', () => expect(rows()).toEqual(['Lee.Kim', "'lee.k' 아이디로 직접 추가"]))
    fireEvent.keyDown(field(), { key: 'Enter', isComposing: true })
    expect(chips()).toEqual([])
    fireEvent.keyDown(field(), { key: 'Enter' })
    expect(chips()).toEqual(['Lee.Kim'])
    expect(field().value).toBe('')
    expect(primary().textContent).toBe('1명에게 공유')
  })

  it('sends the note, records it and reports the recipients', async () => {
    server.users.push('lee', 'park')
    const { onShared, onClose } = await open()
    for (const id of ['lee', 'park']) {
      type(id)
      await eventually(`the result ${id}`, () => expect(rows()).toEqual([id]))
      fireEvent.keyDown(field(), { key: 'Enter' })
    }
    fireEvent.click(primary())
    await eventually('the report', () => expect(onShared).toHaveBeenCalledWith(2, 0))
    expect(onClose).toHaveBeenCalled()
    expect(server.uploads.map((upload) => [upload.title, upload.body, upload.toUserIds])).toEqual([['Plan', 'hello', ['lee', 'park']]])
    expect(getSharedNote(NOTE)?.share.toUserIds).toEqual(['lee', 'park'])
  })

  it('turns into the login view when the login expired during sending', async () => {
    await open()
    type('lee')
    await eventually('the direct row', () => expect(rows()).toEqual(["'lee' 아이디로 직접 추가"]))
    fireEvent.keyDown(field(), { key: 'Enter' })
    server.faults.push({ status: 401, prefix: '/api/shares' })
    fireEvent.click(primary())
    await eventually('the login view', () =>
      expect(document.querySelector('.share-error')?.textContent).toBe('루모라 로그인이 만료되었습니다. 다시 로그인해 주세요.'),
    )
    expect(document.querySelector('.share-hint')!.textContent).toBe('사이드바 하단에서 루모라 로그인 후 다시 시도해 주세요.')
    expect(getSharedNote(NOTE)).toBeUndefined()
  })

  it('shows the login view at once without a company login', async () => {
    await updateAppSettings({ qor_login_id: '' })
    render(<ShareNoteModal noteUid={NOTE} title="" content="" onShared={vi.fn()} onClose={vi.fn()} />)
    await eventually('the login view', () => expect(document.querySelector('.share-error')?.textContent).toBe('루모라 로그인이 필요합니다.'))
    expect(document.querySelector('h3')!.textContent).toBe('메모 공유 — (제목 없음)')
    expect(server.requests()).toEqual([])
  })
})
