/// What the user is looking at, told to the model so "this folder" or "here" can be read.
import { getAppHost, type ScreenContext } from '../appHost'

/// One Korean clause describing the screen.
export function describeScreen(context: ScreenContext): string {
  switch (context.screen) {
    case 'home':
      return '홈 대시보드(캘린더·최근 메모)를 보고 있다'
    case 'manual':
      return '도움말(사용 설명서)을 보고 있다'
    case 'empty':
      return '폴더가 선택되지 않은 빈 화면을 보고 있다'
    case 'settings':
      return `설정 페이지의 '${context.tabLabel}' 탭을 보고 있다`
    case 'integration':
      return `루모라 통합기능 페이지의 '${context.tabLabel}' 화면을 보고 있다`
    case 'share':
      return '공유 메모 페이지(받은 공유·내가 공유한 메모)를 보고 있다'
    case 'folder': {
      const board = `'${context.folderName}' 폴더(id: ${context.folderId}) 보드를 보고 있다`
      const open = context.editing
      if (!open) return board
      const kind = open.kind === 'todo' ? '할일' : '메모'
      return `${board}. ${kind} '${open.title}'(id: ${open.itemId})을(를) ${open.fullscreen ? '전체 화면으로 열어 두었다' : '편집 중이다'}`
    }
  }
}

/// The screen paragraph of the system prompt; empty when no app host is registered.
export function screenContextPrompt(): string {
  const host = getAppHost()
  if (!host) return ''
  const context = host.getScreenContext()
  const lines = [
    `[현재 화면] 사용자는 지금 이 앱에서 ${describeScreen(context)}.`,
    "'이 화면', '이 폴더', '지금 보는(편집 중인) 메모', '여기' 같은 표현은 이 맥락을 가리킨다.",
  ]
  if (context.screen === 'folder' && context.editing) {
    lines.push('편집 중 메모의 본문은 제공되지 않았다 — 내용이 필요하면 search_notes로 제목을 검색하거나 첨부(+ 버튼)를 안내하라.')
  }
  lines.push('다른 화면으로 이동해 달라는 요청은 open_app_screen 도구로 처리한다.')
  return lines.join('\n')
}
