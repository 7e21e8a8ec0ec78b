import { afterEach, describe, expect, it } from 'vitest'
import { registerAppHost, type ScreenContext } from '../appHost'
import { api } from '../../data/api'
import { useTestKit } from '../../data/testing/testKit'
import { loadAttachmentSources } from './attachmentSources'
import { sanitizeAttachments } from './chatAttachments'
import { screenContextPrompt } from './screenContext'

useTestKit()

describe('sanitizeAttachments', () => {
  it('keeps the first five valid references and drops malformed ones', () => {
    const refs = sanitizeAttachments([
      { type: 'item', id: '1', title: 'text id' },
      { type: 'note', id: 2 },
      { type: 'item', id: Number.NaN },
      ...Array.from({ length: 6 }, (_, index) => ({ type: index % 2 ? 'folder' : 'item', id: index, title: index === 0 ? 7 : `t${index}`, kind: 'todo', missing: index === 1 })),
    ])
    expect(refs).toEqual([
      { type: 'item', id: 0, title: '', kind: 'todo' },
      { type: 'folder', id: 1, title: 't1', kind: 'todo', missing: true },
      { type: 'item', id: 2, title: 't2', kind: 'todo' },
      { type: 'folder', id: 3, title: 't3', kind: 'todo' },
      { type: 'item', id: 4, title: 't4', kind: 'todo' },
    ])
    expect(sanitizeAttachments('nope')).toEqual([])
  })
})

describe('loadAttachmentSources', () => {
  it('reads current titles and folder contents, and marks deleted targets', async () => {
    const top = await api.createProject({ name: '프로젝트' })
    const sub = await api.createProject({ name: '하위', parent_id: top.id })
    const card = await api.createProjectItem(sub.id, { kind: 'todo', title: '새 제목', content: '- [ ] 배포' })
    const gone = await api.createProjectItem(top.id, { kind: 'memo', title: '지울 메모', content: '' })
    await api.deleteProjectItem(gone.id)
    const { sources, refreshed } = await loadAttachmentSources([
      { type: 'item', id: card.id, title: '옛 제목', kind: 'memo' },
      { type: 'item', id: gone.id, title: '지울 메모', kind: 'memo' },
      { type: 'folder', id: top.id, title: '옛 폴더' },
      { type: 'folder', id: 9999, title: '사라진 폴더' },
    ])
    expect(refreshed).toEqual([
      { type: 'item', id: card.id, title: '새 제목', kind: 'todo' },
      { type: 'item', id: gone.id, title: '지울 메모', kind: 'memo', missing: true },
      { type: 'folder', id: top.id, title: '프로젝트' },
      { type: 'folder', id: 9999, title: '사라진 폴더', missing: true },
    ])
    expect(sources[0]).toMatchObject({ type: 'item', title: '새 제목', folderPath: '프로젝트/하위', content: '- [ ] 배포' })
    expect(sources[2]).toMatchObject({ type: 'folder', title: '프로젝트', totalCount: 1, items: [{ id: card.id, project_path: '프로젝트/하위' }] })
  })
})

describe('screenContextPrompt', () => {
  let unregister = () => {}
  afterEach(() => unregister())
  const withScreen = (context: ScreenContext) => {
    unregister = registerAppHost({ getScreenContext: () => context, navigate: () => ({ ok: true, label: '' }) })
    return screenContextPrompt()
  }

  it('is empty without a host', () => expect(screenContextPrompt()).toBe(''))

  it.each([
    [{ screen: 'home' } as ScreenContext, '홈 대시보드(캘린더·최근 메모)를 보고 있다', false],
    [{ screen: 'settings', tabLabel: 'AI 설정' } as ScreenContext, "설정 페이지의 'AI 설정' 탭을 보고 있다", false],
    [{ screen: 'folder', folderId: 4, folderName: '배포' } as ScreenContext, "'배포' 폴더(id: 4) 보드를 보고 있다", false],
    [
      { screen: 'folder', folderId: 4, folderName: '배포', editing: { itemId: 9, title: '절차', kind: 'todo', fullscreen: true } } as ScreenContext,
      "'배포' 폴더(id: 4) 보드를 보고 있다. 할일 '절차'(id: 9)을(를) 전체 화면으로 열어 두었다",
      true,
    ],
  ])('describes %j', (context, clause, bodyNote) => {
    const lines = withScreen(context).split('\n')
    expect(lines[0]).toBe(`[현재 화면] 사용자는 지금 이 앱에서 ${clause}.`)
    expect(lines.includes('편집 중 메모의 본문은 제공되지 않았다 — 내용이 필요하면 search_notes로 제목을 검색하거나 첨부(+ 버튼)를 안내하라.')).toBe(bodyNote)
    expect(lines.at(-1)).toBe('다른 화면으로 이동해 달라는 요청은 open_app_screen 도구로 처리한다.')
  })
})
