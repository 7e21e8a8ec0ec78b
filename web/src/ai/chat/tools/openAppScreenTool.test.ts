import { afterEach, describe, expect, it } from 'vitest'
import { api } from '../../../data/api'
import { useTestKit } from '../../../data/testing/testKit'
import { registerAppHost, type NavigateResult, type NavigateTarget } from '../../appHost'
import { makeToolContext } from '../testing/toolContext'
import { openAppScreenTool } from './openAppScreenTool'

useTestKit()

const visits: NavigateTarget[] = []
let unregister: () => void = () => undefined
afterEach(() => {
  unregister()
  visits.length = 0
})

function hostAnswering(result: NavigateResult = { ok: true, label: '홈' }) {
  unregister = registerAppHost({ getScreenContext: () => ({ screen: 'home' }), navigate: (target) => (visits.push(target), result) })
}
const open = (args: Record<string, unknown>) => openAppScreenTool.run(args, makeToolContext())

describe('open_app_screen', () => {
  it('is neither offered nor able to move without an app host', async () => {
    expect(await openAppScreenTool.isAvailable!()).toBe(false)
    expect(await open({ screen: 'home' })).toEqual({ content: '이 환경에서는 화면 이동을 지원하지 않는다.' })
  })

  it('names the three folders a name partly matches and opens none', async () => {
    for (const name of ['회의록 2024', '주간 회의', '회의 자료', '개인']) await api.createProject({ name })
    hostAnswering()
    expect(await open({ screen: 'folder', folder: '회의' })).toEqual({
      content: "'회의' 폴더를 특정하지 못했다. 현재 폴더: 회의록 2024, 주간 회의, 회의 자료. 이 중 무엇인지 사용자에게 되물어라.",
    })
    expect(visits).toEqual([])
  })

  it.each([
    ['the exact name, letter case counting', 'Inbox Notes', ['inbox notes', 'Inbox Notes']],
    ['the single partial match', 'ideas', ['Project Ideas', '개인']],
  ])('opens a folder by %s', async (_, query, names) => {
    const folders = []
    for (const name of names) folders.push(await api.createProject({ name }))
    hostAnswering({ ok: true, label: "'폴더' 폴더" })
    const wanted = folders.find((folder) => folder.name === query) ?? folders[0]
    expect(await open({ screen: 'folder', folder: query })).toEqual({ content: "'폴더' 폴더 화면을 열었어요.", terminal: true })
    expect(visits).toEqual([{ kind: 'folder', folderId: wanted.id }])
  })

  it('opens a card by its id with the card’s own label, and asks for an id it cannot use', async () => {
    const folder = await api.createProject({ name: '업무' })
    const card = await api.createProjectItem(folder.id, { kind: 'todo', title: '출시 준비', content: '- [ ] 점검' })
    hostAnswering()
    expect(await open({ screen: 'note', note_id: String(card.id) })).toEqual({ content: "'출시 준비' 할일 화면을 열었어요.", terminal: true })
    expect(visits).toEqual([{ kind: 'note', noteId: card.id, projectId: folder.id }])
    for (const noteId of [0, 1.5, 'abc']) {
      expect((await open({ screen: 'note', note_id: noteId })).content).toBe('열 메모의 id가 없다. search_notes로 먼저 찾아 (id: 숫자) 값을 넘겨라. id를 지어내지 마라.')
    }
    expect((await open({ screen: 'note', note_id: 999 })).content).toBe('id 999인 메모/할일을 찾지 못했다. 삭제됐을 수 있다.')
  })

  it('carries a settings tab, passes on the host’s refusal and refuses an unknown screen', async () => {
    hostAnswering({ ok: false, reason: '편집 중인 메모가 있다.' })
    expect(await open({ screen: 'settings', settings_tab: 'sync' })).toEqual({ content: '화면을 열지 못했다. 사유: 편집 중인 메모가 있다. 이 사유를 사용자에게 알려라.' })
    expect(visits).toEqual([{ kind: 'settings', tab: 'sync' }])
    expect(await open({ screen: 'calendar' })).toEqual({ content: '알 수 없는 screen이다: calendar.' })
  })
})
