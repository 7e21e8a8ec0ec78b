/// The built-in manual: twelve desktop chapters and seven for the mobile screens, each chapter's
/// markdown in a file of its own under chapters/.
import { IS_MOBILE } from '../../data/runtime'
import desktopStart from './chapters/desktop/01-start.md?raw'
import desktopBoard from './chapters/desktop/02-board.md?raw'
import desktopWriting from './chapters/desktop/03-writing.md?raw'
import desktopSearch from './chapters/desktop/04-search.md?raw'
import desktopLiveSearch from './chapters/desktop/05-live-search.md?raw'
import desktopChat from './chapters/desktop/06-chat.md?raw'
import desktopAiSettings from './chapters/desktop/07-ai-settings.md?raw'
import desktopSync from './chapters/desktop/08-sync.md?raw'
import desktopShortcuts from './chapters/desktop/09-shortcuts.md?raw'
import desktopCompany from './chapters/desktop/10-company.md?raw'
import desktopNotion from './chapters/desktop/11-notion.md?raw'
import desktopSharing from './chapters/desktop/12-sharing.md?raw'
import mobileStart from './chapters/mobile/01-start.md?raw'
import mobileFolders from './chapters/mobile/02-folders.md?raw'
import mobileNotes from './chapters/mobile/03-notes.md?raw'
import mobileSearch from './chapters/mobile/04-search.md?raw'
import mobileChat from './chapters/mobile/05-chat.md?raw'
import mobileSettings from './chapters/mobile/06-settings.md?raw'
import mobileWidgets from './chapters/mobile/07-widgets.md?raw'

export interface ManualChapter {
  /// Chapter number, from 1.
  no: number
  title: string
  /// One line for the catalogue.
  summary: string
  keywords: readonly string[]
  /// Markdown beginning with the chapter's "# " heading, divided by "## " and "### " headings.
  text: string
}

export const MANUAL_CHAPTERS: readonly ManualChapter[] = [
  {
    no: 1,
    title: '시작하기',
    summary: '앱 개요, 폴더 만들기·관리, 홈 화면, 자동 업데이트, 기능 요청',
    keywords: ['시작', '폴더', '홈', '설치', '업데이트', '기능 요청'],
    text: desktopStart,
  },
  {
    no: 2,
    title: '보드와 카드',
    summary: '보드에서 카드 배치·연결선·크기 조절·숨기기·정리·즐겨찾기',
    keywords: ['보드', '카드', '연결', '숨기기', '즐겨찾기', '정리', '배치', '크기'],
    text: desktopBoard,
  },
  {
    no: 3,
    title: '메모 작성',
    summary:
      '마크다운 편집(라이브 프리뷰), 메모 내 검색·바꾸기(Ctrl/⌘+F), 이미지 첨부, 할 일 체크리스트, 음성 메모·받아쓰기, 선택 텍스트 우클릭 메뉴(복사·자르기·AI 요정 요약)',
    keywords: ['메모', '작성', '편집', '마크다운', '찾기', '바꾸기', '치환', '검색', '이미지', '할 일', '할일', '체크', '음성', '받아쓰', '뒤로', '앞으로'],
    text: desktopWriting,
  },
  {
    no: 4,
    title: '검색',
    summary: '전역 검색과 AI 검색(RAG·유사도)',
    keywords: ['검색', '찾기', 'rag'],
    text: desktopSearch,
  },
  {
    no: 5,
    title: '실시간 검색',
    summary: '메모 작성 중 키워드를 뽑아 자동으로 웹 검색해 주는 모드',
    keywords: ['실시간', '웹 검색', '웹검색', '키워드'],
    text: desktopLiveSearch,
  },
  {
    no: 6,
    title: 'AI 채팅',
    summary:
      'AI 채팅의 도구 사용 — 메모 검색·작성, 앱 할일 조회, 공휴일 조회, 웹 검색·링크 읽기, 설정 조회·변경, 현재 화면 인지·화면 이동, QORS 이력 조회, 회의실 조회·예약, 내 근태 조회, 일일업무보고 생성·등록, 노션 페이지 검색·읽기',
    keywords: ['채팅', '챗', '대화', 'ai', '도구', '근거', '바로가기', '화면', '이동', '회의실', '업무보고', '할일', '공휴일'],
    text: desktopChat,
  },
  {
    no: 7,
    title: 'AI·검색 설정',
    summary: 'AI 모델·API 키·Brave Search·음성(STT) 설정과 루모라 AI 활성화',
    keywords: ['설정', 'api', '키', '모델', 'stt', 'brave', '요약지침', '루모라', '활성화'],
    text: desktopAiSettings,
  },
  {
    no: 8,
    title: '데이터 동기화',
    summary: '여러 기기 간 메모 동기화 켜기·패스키, 패스키 잠금, 서버 데이터 삭제',
    keywords: ['동기화', '서버', '기기', '싱크', '패스키', '잠금', '삭제'],
    text: desktopSync,
  },
  {
    no: 9,
    title: '단축키',
    summary: '키보드 단축키 목록, 앱 업데이트·서버 주소·변경 이력',
    keywords: ['단축키', '키보드', 'ctrl', 'cmd', '⌘', '찾기', '업데이트', '서버', '변경 이력'],
    text: desktopShortcuts,
  },
  {
    no: 10,
    title: '루모라 통합기능',
    summary:
      '사내망에서만 보이는 루모라 로그인, QORS연동(로그인 토큰의 사용자 정보 확인), 구글 계정 연동(메일·캘린더·할 일), VAZ 계정 연동(이름·사번·부서 확인), 일일업무보고(업무 내역·AI 보고서 작성, 결재선 등록·순서 조정, VAZ 기안문서로 등록하기, QORS 접속 이력, 오늘의 메일·일정·할 일·사내요청, 업무요청 게시판 오늘 활동, git 오늘 커밋), 회의실 조회/예약(일간 그리드, 예약 등록·수정·취소), 내 근무현황(월 근태 요약·근무 차트·일별 출퇴근·휴가)',
    keywords: [
      '루모라', '로그인', '구글', 'gmail', '지메일', '메일', '캘린더', '일정', '기간', '드래그', '여러 날', '종일', '할 일',
      '업무보고', '일일업무보고', '사내요청', '요청', '업무요청', '전산요청', '처리요청', '칸반', '게시판', '계정', '업무 내역',
      '직접입력', '작성하기', '등록하기', '결재선', '결재', '합의', '참조', '기안', '보고서', 'qors', '접속 이력', 'git', '커밋',
      '저장소', 'ssh', 'vaz', 'VAZ', '회의실', '예약', '근무현황', '근태', '출퇴근', '이석', '휴가', '연동', '사내 계정', '사번', '부서',
    ],
    text: desktopCompany,
  },
  {
    no: 11,
    title: '노션 연동',
    summary:
      '노션(Notion) 계정 연결(헤더 노션 아이콘 → 패널, 브라우저 인증), 페이지 검색·열람·최근 본 페이지, 메모로 가져오기, 연결 해제, AI 채팅의 노션 검색·읽기',
    keywords: ['노션', 'notion', '연동', '연결', '가져오기', '패널', '페이지'],
    text: desktopNotion,
  },
  {
    no: 12,
    title: '메모 공유',
    summary:
      '다른 루모라 사용자에게 메모 공유하기(⋮ 메뉴), 수정 시 자동 갱신(입력 멈춘 뒤 약 5초), 공유 중 배지, 헤더 공유 메모 화면(내 메모·보낸 사람별 목록·본문), 공유 취소, 암호화 없이 서버 저장 안내',
    keywords: ['공유', '공유하기', '공유 메모', '받은 메모', '공유 취소', '루모라 아이디', '자동 갱신', '공유 중'],
    text: desktopSharing,
  },
]

export const MANUAL_CHAPTERS_MOBILE: readonly ManualChapter[] = [
  {
    no: 1,
    title: '시작하기',
    summary: '앱 개요(하단 탭), 홈 화면, 뒤로가기(버튼·제스처·스와이프), 데이터 저장, 기능 요청',
    keywords: ['시작', '홈', '탭', '뒤로', '스와이프', '설치', '기능 요청', '캘린더'],
    text: mobileStart,
  },
  {
    no: 2,
    title: '폴더',
    summary: '폴더 목록 보기, 폴더 만들기·열기·이름 수정·삭제, 순서·계층 변경(하위 폴더로 이동)',
    keywords: ['폴더', '만들기', '삭제', '이름', '순서', '이동', '하위 폴더', '정렬'],
    text: mobileFolders,
  },
  {
    no: 3,
    title: '메모와 할 일',
    summary: '메모 작성(보기·편집, 마크다운, 자동 저장), 사진 첨부, 할 일 체크리스트·마감, 상단 아이콘·더보기 메뉴, AI 할일 만들기·AI 정리',
    keywords: ['메모', '작성', '편집', '마크다운', '이미지', '사진', '할 일', '할일', '체크', '마감', '즐겨찾기', '숨기', '정리', '갤러리'],
    text: mobileNotes,
  },
  {
    no: 4,
    title: '검색',
    summary: '검색 탭 — 직접 매칭과 AI 검색(AI 키워드·유사 항목)',
    keywords: ['검색', '찾기', 'rag', '유사'],
    text: mobileSearch,
  },
  {
    no: 5,
    title: 'AI 채팅',
    summary: 'AI 채팅의 도구 사용 — 메모 검색·작성, 할일 조회, 공휴일 조회, 웹 검색·링크 읽기, 참조 첨부, 대화 기록',
    keywords: ['채팅', '챗', '대화', 'ai', '도구', '참조', '근거', '할일', '공휴일'],
    text: mobileChat,
  },
  {
    no: 6,
    title: '설정과 동기화',
    summary: '마이 탭의 설정 메뉴 — Lumora 로그인·루모라 AI 활성화, AI 모델·API 키·Brave Search·요약지침 설정, 서식·테마, 기기 간 동기화, 서버 설정',
    keywords: ['마이', '설정', 'api', '키', '모델', 'brave', '요약지침', '동기화', '테마', '서버', '패스키', '싱크', '기기', '로그인', '루모라', 'lumora', '활성화'],
    text: mobileSettings,
  },
  {
    no: 7,
    title: '홈 화면 위젯',
    summary: '안드로이드·iOS 홈 화면 위젯 — 정보 위젯 6종(가까운 일정·이번주/이번달·남은 할일·최근 메모·즐겨찾기)과 검색·AI 채팅 바로가기 바(안드로이드), 갱신 시점과 테마',
    keywords: ['위젯', '홈 화면', '바탕화면', 'widget', '일정', '캘린더', '할일', '메모', '갱신', 'iOS', '아이폰'],
    text: mobileWidgets,
  },
]

/// The chapters of the screens this page shows.
export const ACTIVE_MANUAL_CHAPTERS: readonly ManualChapter[] = IS_MOBILE ? MANUAL_CHAPTERS_MOBILE : MANUAL_CHAPTERS

/// Where the user opens the help page, worded for the assistant.
export const ACTIVE_HELP_ENTRY = IS_MOBILE ? '마이 탭의 도움말 메뉴로 여는 도움말 페이지' : '헤더의 책 아이콘(F1)으로 여는 도움말 페이지'
