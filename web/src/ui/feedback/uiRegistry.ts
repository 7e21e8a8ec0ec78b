/// Korean names of the workspace's screen areas by their CSS classes, and the path of names that
/// the inspector inserts into a request ("[화면: 보드 › 캔버스 › 메모 카드] ").

export interface UiRegistryEntry {
  /// Every one of these classes must be on the element.
  classes: readonly string[]
  /// When set, the element's title must equal it.
  title?: string
  name: string
  /// The desktop help chapter that documents the area ("02-보드와카드").
  manual?: string
}

/// What the registry looks at in an element.
export interface ElementDescription {
  classes: readonly string[]
  title?: string
}

/// The first matching entry wins, so the specific entries stand before the general ones.
export const UI_REGISTRY: readonly UiRegistryEntry[] = [
  { classes: ['board-card-menu', 'folder-context-menu'], name: '폴더 우클릭 메뉴', manual: '01-시작하기' },
  { classes: ['board-card-menu', 'board-link-menu'], name: '카드 연결 메뉴', manual: '02-보드와카드' },
  { classes: ['board-card-menu', 'board-selection-menu'], name: '선택 카드 메뉴', manual: '02-보드와카드' },
  { classes: ['board-card-menu', 'board-organize-menu'], name: '정리 메뉴', manual: '02-보드와카드' },
  { classes: ['board-card-menu'], name: '카드 메뉴', manual: '02-보드와카드' },
  { classes: ['task-header-settings'], title: '기능 추가·수정 요청하기', name: '기능 요청 버튼', manual: '01-시작하기' },
  { classes: ['task-header-settings'], title: '도움말 (F1)', name: '도움말 버튼', manual: '01-시작하기' },
  { classes: ['task-header-settings'], title: '설정', name: '설정 버튼', manual: '01-시작하기' },
  { classes: ['board-card-editor', 'fullscreen'], name: '전체 화면 편집 창', manual: '03-메모작성' },
  { classes: ['board-card-editor'], name: '카드 편집 창', manual: '03-메모작성' },
  { classes: ['board-card', 'todo'], name: '할 일 카드', manual: '02-보드와카드' },
  { classes: ['board-card', 'memo'], name: '메모 카드', manual: '02-보드와카드' },
  { classes: ['board-card', 'external'], name: '다른 폴더 연결 카드', manual: '02-보드와카드' },
  { classes: ['board-card'], name: '카드', manual: '02-보드와카드' },
  { classes: ['task-add-kind-btn', 'memo'], name: '메모 추가 버튼', manual: '02-보드와카드' },
  { classes: ['task-add-kind-btn', 'todo'], name: '할 일 추가 버튼', manual: '02-보드와카드' },
  { classes: ['task-add-kind-btn', 'voice'], name: '음성 메모 버튼', manual: '03-메모작성' },
  { classes: ['task-add-kind-btn'], name: '카드 추가 버튼', manual: '02-보드와카드' },
  { classes: ['memo-view-title'], name: '앱 타이틀 (홈 이동)', manual: '01-시작하기' },
  { classes: ['task-header-todo'], name: '할일 보기 아이콘', manual: '01-시작하기' },
  { classes: ['task-todo-panel'], name: '할일 사이드 패널', manual: '01-시작하기' },
  { classes: ['task-header-notion'], name: '노션 보기 아이콘', manual: '11-노션연동' },
  { classes: ['task-notion-panel'], name: '노션 사이드 패널', manual: '11-노션연동' },
  { classes: ['task-global-search'], name: '상단 검색바', manual: '04-검색' },
  { classes: ['task-search-panel'], name: '검색 결과 패널', manual: '04-검색' },
  { classes: ['memo-view-header'], name: '상단 헤더', manual: '01-시작하기' },
  { classes: ['global-search-modal'], name: '검색 모달 (Ctrl+F)', manual: '04-검색' },
  { classes: ['task-project-add'], name: '새 폴더 입력줄', manual: '01-시작하기' },
  { classes: ['task-project-row'], name: '폴더 행', manual: '01-시작하기' },
  { classes: ['task-project-list'], name: '폴더 목록', manual: '01-시작하기' },
  { classes: ['task-sidebar'], name: '왼쪽 사이드바', manual: '01-시작하기' },
  { classes: ['task-sidebar-resizer'], name: '폴더 목록 폭 조절', manual: '01-시작하기' },
  { classes: ['home-calendar'], name: '캘린더', manual: '01-시작하기' },
  { classes: ['home-fav-list'], name: '즐겨찾기 목록', manual: '01-시작하기' },
  { classes: ['home-memos-section'], name: '최근 메모 섹션', manual: '01-시작하기' },
  { classes: ['home-todos-section'], name: '남은 할일 섹션', manual: '01-시작하기' },
  { classes: ['home-dashboard'], name: '홈 대시보드', manual: '01-시작하기' },
  { classes: ['task-settings-menu'], name: '설정 탭 목록', manual: '07-AI설정' },
  { classes: ['task-settings-page'], name: '설정 페이지', manual: '07-AI설정' },
  { classes: ['task-project-title'], name: '폴더 제목', manual: '01-시작하기' },
  { classes: ['task-main-header'], name: '폴더 제목줄', manual: '01-시작하기' },
  { classes: ['board-topbar'], name: '보드 상단 툴바', manual: '02-보드와카드' },
  { classes: ['board-hidden-btn'], name: '완료 카드 버튼', manual: '02-보드와카드' },
  { classes: ['board-hidden-panel'], name: '숨긴 완료 목록', manual: '02-보드와카드' },
  { classes: ['board-minimap'], name: '미니맵', manual: '02-보드와카드' },
  { classes: ['board-zoom-controls'], name: '줌 컨트롤', manual: '02-보드와카드' },
  { classes: ['board-port'], name: '연결점', manual: '02-보드와카드' },
  { classes: ['board-file-list'], name: '왼쪽 파일 목록', manual: '03-메모작성' },
  { classes: ['board-file-list-resizer'], name: '파일 목록 폭 조절', manual: '03-메모작성' },
  { classes: ['stack-search-panel'], name: '실시간 검색 패널', manual: '05-실시간검색모드' },
  { classes: ['board-stack-area'], name: '모아보기', manual: '02-보드와카드' },
  { classes: ['board-canvas'], name: '캔버스', manual: '02-보드와카드' },
  { classes: ['board-wrap'], name: '보드', manual: '02-보드와카드' },
  { classes: ['task-chat-fab'], name: 'AI 채팅 버튼', manual: '06-AI채팅' },
  { classes: ['task-chat-convos'], name: '이전 대화 목록', manual: '06-AI채팅' },
  { classes: ['task-chat-panel'], name: 'AI 채팅', manual: '06-AI채팅' },
  { classes: ['voice-memo-modal'], name: '음성 메모 창', manual: '03-메모작성' },
  { classes: ['cross-link-modal'], name: '폴더 연결 모달', manual: '02-보드와카드' },
  { classes: ['todo-gen-modal'], name: '할일 생성 미리보기', manual: '02-보드와카드' },
  { classes: ['event-gen-modal'], name: '일정 생성 미리보기', manual: '03-메모작성' },
  { classes: ['meeting-detail-modal'], name: '검색 카드 상세보기', manual: '05-실시간검색모드' },
  { classes: ['task-main'], name: '본문 영역' },
]

/// The element's classes and title. Header buttons carry their tooltip in `data-tip` and no native
/// `title` (which would show a second tooltip), so that tooltip stands for the title.
export function describeElement(element: Element): ElementDescription {
  const title = element.getAttribute('title') ?? element.getAttribute('data-tip') ?? undefined
  return { classes: [...element.classList], title }
}

/// The first entry whose classes the element all carries and whose title, if any, it has; else null.
export function matchEntry(element: ElementDescription, registry: readonly UiRegistryEntry[] = UI_REGISTRY): UiRegistryEntry | null {
  return (
    registry.find(
      (entry) => entry.classes.every((name) => element.classes.includes(name)) && (entry.title === undefined || entry.title === element.title),
    ) ?? null
  )
}

export interface UiPath {
  /// The names from the outermost area inward, joined by " › ".
  label: string
  /// Position in the chain of the innermost named element, the one to highlight.
  deepestIndex: number
}

/// The names along `chain` (the pointed element first, the document root last), outermost first;
/// an area nested in another of the same name counts once. Null when nothing in the chain is named.
export function resolveUiPath(chain: readonly ElementDescription[], registry: readonly UiRegistryEntry[] = UI_REGISTRY): UiPath | null {
  const names: string[] = []
  let deepestIndex = -1
  for (let index = chain.length - 1; index >= 0; index--) {
    const entry = matchEntry(chain[index], registry)
    if (!entry) continue
    if (names.at(-1) !== entry.name) names.push(entry.name)
    deepestIndex = index
  }
  return deepestIndex < 0 ? null : { label: names.join(' › '), deepestIndex }
}

/// The reference inserted into a request, with a trailing space for what the user types next.
export function formatUiRef(label: string): string {
  return `[화면: ${label}] `
}
