import { describe, expect, it } from 'vitest'
import type { NavigateTarget } from '../../ai/appHost'
import { navigateWorkspace, screenContext, type WorkspaceMoves, type WorkspaceSnapshot } from './workspaceNavigation'

const NO_PAGES = { settings: false, manual: false, shared: false, integration: false }

function snapshot(change: Partial<WorkspaceSnapshot> = {}): WorkspaceSnapshot {
  return {
    isShell: true,
    pages: NO_PAGES,
    settingsTab: 'ai',
    settingsTabs: [
      { id: 'ai', label: 'AI 설정' },
      { id: 'sync', label: '데이터 동기화' },
    ],
    integrationTab: 'qors',
    integrationTabs: { qors: 'QORS' },
    homeShown: false,
    loading: false,
    folders: [
      { id: 1, name: '업무' },
      { id: 2, name: '기본 할일' },
    ],
    selectedId: 1,
    inboxId: 9,
    board: { folderId: 1, items: [{ id: 5, title: '회의', kind: 'memo' }] },
    activeEditor: null,
    company: { token: null, officeNetwork: false },
    ...change,
  }
}

// Records the moves as short texts.
function recorder(): { moves: WorkspaceMoves; log: string[] } {
  const log: string[] = []
  const record = (name: string) => (...args: unknown[]) => void log.push([name, ...args.filter((a) => a !== undefined)].join(' '))
  const names = ['closePages', 'showHome', 'openManual', 'openSettings', 'openIntegration', 'openShared', 'openFolder', 'openCard', 'openTodos', 'openNotion']
  return { moves: Object.fromEntries(names.map((name) => [name, record(name)])) as unknown as WorkspaceMoves, log }
}

describe('navigate', () => {
  const inOffice = { company: { token: 't', officeNetwork: true } }
  it.each<[string, NavigateTarget, Partial<WorkspaceSnapshot>, object, string[]]>([
    ['home', { kind: 'home' }, {}, { ok: true, label: '홈' }, ['closePages', 'showHome']],
    ['settings with a tab', { kind: 'settings', tab: 'sync' }, {}, { ok: true, label: '설정 > 데이터 동기화' }, ['openSettings sync']],
    ['settings without a tab', { kind: 'settings' }, {}, { ok: true, label: '설정' }, ['openSettings']],
    ['settings outside the shell', { kind: 'settings' }, { isShell: false }, { ok: false, reason: '이 환경에서는 설정 페이지를 열 수 없습니다.' }, []],
    ['an unknown settings tab', { kind: 'settings', tab: 'x' }, {}, { ok: false, reason: '알 수 없는 설정 탭입니다: x' }, []],
    ['integration outside the office, logged in', { kind: 'integration' }, { company: { token: 't', officeNetwork: false } }, { ok: false, reason: '사내망에서만 열 수 있습니다.' }, []],
    ['integration without a login', { kind: 'integration' }, { company: { token: null, officeNetwork: true } }, { ok: false, reason: '루모라 로그인이 필요합니다 (사이드바 하단에서 로그인).' }, []],
    ['an unknown integration tab', { kind: 'integration', tab: 'zz' }, inOffice, { ok: false, reason: '알 수 없는 통합기능 탭입니다: zz' }, []],
    ['integration with a tab', { kind: 'integration', tab: 'qors' }, inOffice, { ok: true, label: '루모라 통합기능 > QORS' }, ['closePages', 'openIntegration qors']],
    ['a folder', { kind: 'folder', folderId: 1 }, {}, { ok: true, label: "'업무' 폴더" }, ['openFolder 1']],
    ['a missing folder', { kind: 'folder', folderId: 77 }, {}, { ok: false, reason: '해당 폴더를 찾을 수 없습니다.' }, []],
    ['a note', { kind: 'note', projectId: 1, noteId: 5 }, {}, { ok: true, label: '메모' }, ['openCard 1 5']],
    ['an inbox card opens the todo panel', { kind: 'note', projectId: 9, noteId: 3 }, {}, { ok: true, label: '할일' }, ['openCard 9 3']],
    ['todos', { kind: 'todos' }, {}, { ok: true, label: '할일' }, ['openTodos']],
    ['share', { kind: 'share' }, {}, { ok: true, label: '공유 메모' }, ['closePages', 'openShared']],
    ['notion', { kind: 'notion' }, {}, { ok: true, label: '노션' }, ['openNotion']],
  ])('%s', (_, target, state, answer, moves) => {
    const { moves: recorded, log } = recorder()
    expect(navigateWorkspace(snapshot(state), recorded, target)).toEqual(answer)
    expect(log).toEqual(moves)
  })
})

describe('screen context', () => {
  const editing = { activeEditor: { itemId: 5, fullscreen: true } }
  it.each<[string, Partial<WorkspaceSnapshot>, object]>([
    ['the manual wins over everything', { pages: { ...NO_PAGES, manual: true, settings: true } }, { screen: 'manual' }],
    ['settings with the tab label', { pages: { ...NO_PAGES, settings: true }, settingsTab: 'sync' }, { screen: 'settings', tabLabel: '데이터 동기화' }],
    ['an unknown settings tab shows its id', { pages: { ...NO_PAGES, settings: true }, settingsTab: 'zz' }, { screen: 'settings', tabLabel: 'zz' }],
    ['settings outside the shell is not a screen', { isShell: false, pages: { ...NO_PAGES, settings: true } }, { screen: 'folder', folderId: 1, folderName: '업무' }],
    ['integration only with a login in the office', { pages: { ...NO_PAGES, integration: true } }, { screen: 'folder', folderId: 1, folderName: '업무' }],
    ['shared notes', { pages: { ...NO_PAGES, shared: true } }, { screen: 'share' }],
    ['home', { homeShown: true }, { screen: 'home' }],
    ['still loading', { loading: true, selectedId: null }, { screen: 'home' }],
    ['no folder selected', { selectedId: null }, { screen: 'empty' }],
    ['a selected folder that is gone', { selectedId: 44 }, { screen: 'empty' }],
    ['the open editor', editing, { screen: 'folder', folderId: 1, folderName: '업무', editing: { itemId: 5, title: '회의', kind: 'memo', fullscreen: true } }],
    ['an editor over another folder\'s data', { ...editing, board: { folderId: 2, items: [{ id: 5, title: '회의', kind: 'memo' }] } }, { screen: 'folder', folderId: 1, folderName: '업무' }],
    ['an editor of a card not loaded', { activeEditor: { itemId: 6, fullscreen: false } }, { screen: 'folder', folderId: 1, folderName: '업무' }],
  ])('%s', (_, state, expected) => expect(screenContext(snapshot(state))).toEqual(expected))
})
