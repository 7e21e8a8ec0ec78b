/// The app host's two answers over a snapshot of the workspace: what the screen shows, and moving
/// to a screen the chat asks for (or the reason it cannot).
import type { NavigateResult, NavigateTarget, ScreenContext } from '../../ai/appHost'

export interface PageFlags {
  settings: boolean
  manual: boolean
  shared: boolean
  integration: boolean
}

export interface TabLabel {
  id: string
  label: string
}

export interface WorkspaceSnapshot {
  isShell: boolean
  pages: PageFlags
  settingsTab: string
  settingsTabs: readonly TabLabel[]
  integrationTab: string
  integrationTabs: Readonly<Record<string, string>>
  homeShown: boolean
  loading: boolean
  folders: readonly { id: number; name: string }[]
  selectedId: number | null
  inboxId: number | null
  board: { folderId: number; items: readonly { id: number; title: string; kind: string }[] } | null
  activeEditor: { itemId: number; fullscreen: boolean } | null
  company: { token: string | null; officeNetwork: boolean }
}

/// The workspace changes navigation makes.
export interface WorkspaceMoves {
  closePages(): void
  showHome(): void
  openManual(): void
  /// Opens the settings page as its header button does, on the tab when one is given.
  openSettings(tab?: string): void
  openIntegration(tab?: string): void
  openShared(): void
  /// Closes the pages, leaves home and selects the folder.
  openFolder(folderId: number): void
  /// Opens a card; one of the inbox opens the todo panel on the inbox instead.
  openCard(folderId: number, itemId: number): void
  openTodos(): void
  openNotion(): void
}

const integrationShown = (s: WorkspaceSnapshot) => s.pages.integration && s.company.token !== null && s.company.officeNetwork

export function screenContext(s: WorkspaceSnapshot): ScreenContext {
  if (s.pages.manual) return { screen: 'manual' }
  if (s.isShell && s.pages.settings) {
    return { screen: 'settings', tabLabel: s.settingsTabs.find((tab) => tab.id === s.settingsTab)?.label ?? s.settingsTab }
  }
  if (integrationShown(s)) return { screen: 'integration', tabLabel: s.integrationTabs[s.integrationTab] ?? s.integrationTab }
  if (s.pages.shared) return { screen: 'share' }
  if (s.homeShown || s.loading) return { screen: 'home' }
  const folder = s.folders.find((f) => f.id === s.selectedId)
  if (!folder) return { screen: 'empty' }
  const context: ScreenContext = { screen: 'folder', folderId: folder.id, folderName: folder.name }
  const editor = s.activeEditor
  const card = editor && s.board?.folderId === folder.id ? s.board.items.find((item) => item.id === editor.itemId) : undefined
  if (editor && card) context.editing = { itemId: card.id, title: card.title, kind: card.kind, fullscreen: editor.fullscreen }
  return context
}

export function navigateWorkspace(s: WorkspaceSnapshot, moves: WorkspaceMoves, target: NavigateTarget): NavigateResult {
  switch (target.kind) {
    case 'home':
      moves.closePages()
      moves.showHome()
      return { ok: true, label: '홈' }
    case 'manual':
      moves.closePages()
      moves.openManual()
      return { ok: true, label: '도움말' }
    case 'settings': {
      if (!s.isShell) return { ok: false, reason: '이 환경에서는 설정 페이지를 열 수 없습니다.' }
      const tab = target.tab ? s.settingsTabs.find((t) => t.id === target.tab) : undefined
      if (target.tab && !tab) return { ok: false, reason: `알 수 없는 설정 탭입니다: ${target.tab}` }
      moves.openSettings(tab?.id)
      return { ok: true, label: tab ? `설정 > ${tab.label}` : '설정' }
    }
    case 'integration': {
      if (!s.company.officeNetwork) return { ok: false, reason: '사내망에서만 열 수 있습니다.' }
      if (s.company.token === null) return { ok: false, reason: '루모라 로그인이 필요합니다 (사이드바 하단에서 로그인).' }
      const label = target.tab ? s.integrationTabs[target.tab] : undefined
      if (target.tab && label === undefined) return { ok: false, reason: `알 수 없는 통합기능 탭입니다: ${target.tab}` }
      moves.closePages()
      moves.openIntegration(target.tab)
      return { ok: true, label: label ? `루모라 통합기능 > ${label}` : '루모라 통합기능' }
    }
    case 'folder': {
      const folder = s.folders.find((f) => f.id === target.folderId)
      if (!folder) return { ok: false, reason: '해당 폴더를 찾을 수 없습니다.' }
      moves.openFolder(folder.id)
      return { ok: true, label: `'${folder.name}' 폴더` }
    }
    case 'note':
      moves.openCard(target.projectId, target.noteId)
      return { ok: true, label: s.inboxId !== null && target.projectId === s.inboxId ? '할일' : '메모' }
    case 'todos':
      moves.openTodos()
      return { ok: true, label: '할일' }
    case 'share':
      moves.closePages()
      moves.openShared()
      return { ok: true, label: '공유 메모' }
    case 'notion':
      moves.openNotion()
      return { ok: true, label: '노션' }
  }
}
