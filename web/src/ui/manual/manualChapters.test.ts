import { describe, expect, it } from 'vitest'
import { buildManualContext } from './manualContext'
import { MANUAL_CHAPTERS, MANUAL_CHAPTERS_MOBILE, type ManualChapter } from './manualChapters'
import { chapterBody, chapterCatalog, parseSections, SECTION_SPLIT_THRESHOLD, splitAtHeading } from './manualSections'
import { searchManualSections } from './manualSearch'

// Each chapter's "# " heading and its "## " headings in order.
const DESKTOP_OUTLINE: [string, string[]][] = [
  ['시작하기', ['홈 화면', '폴더 만들기', '할일 보기', '노션 보기', '데이터 저장 위치', '기능 요청']],
  ['보드와 카드', ['카드 만들기', '카드 다루기', 'AI로 할일 만들기', '폴더 정보', '이어서 보기', '확대/축소']],
  ['메모 작성', ['이전 메모로 돌아가기 (뒤로/앞으로 가기)', '전체 화면 모드 (목록 보기)', '지원 서식', '링크', '이미지 첨부', '음성 메모',
    '음성 입력 (커서 위치 받아쓰기)', 'AI 제목 생성', '일정', '자동 저장', '메모 내 검색·바꾸기',
    '내용 복사·메모 내 검색·이미지 저장·인포그래픽 변환·공유·인쇄', '선택 텍스트 우클릭 메뉴']],
  ['검색', ['전역 검색', 'AI 검색 (Enter)', '날짜로 검색']],
  ['실시간 검색', ['사용법', '단어 추출 감도', 'AI 정리', '이미지도 검색 대상']],
  ['AI 채팅', ['도구를 스스로 골라 씁니다', '무엇을 할 수 있나', '동작 원칙']],
  ['AI·검색 설정', ['루모라 AI 활성화 (사내 배포판)', 'Brave Search 설정 그룹', '단순처리 모델 설정(요약/검색/수정) 그룹',
    '에이전트 모델 설정 (복잡한 요청 처리) 그룹', '음성 그룹 — 음성 인식 (STT)', '요약지침 서브탭', '개인정보 참고']],
  ['기기 간 동기화', ['시작하기', '꼭 알아둘 것', '상태 확인', '서버 데이터 삭제']],
  ['단축키', ['전역', '편집 중', '보드', '업데이트']],
  ['루모라 통합기능', ['로그인', 'QORS연동', '구글연동', 'VAZ연동', '일일업무보고', '회의실 조회/예약', '내 근무현황', '사내요청']],
  ['노션 연동', ['연결', '검색과 열람', '페이지 화면의 버튼', 'AI 채팅에서', '페이지를 찾을 수 없다고 나올 때', '알아 두기']],
  ['메모 공유', ['메모 공유하기', '공유 중 표시', '공유 메모 화면', '공유 취소', 'AI 채팅에서']],
]
const MOBILE_OUTLINE: [string, string[]][] = [
  ['시작하기', ['홈 화면', '뒤로가기', '데이터 저장', '기능 요청']],
  ['폴더', ['폴더 만들기', '순서·계층 변경', '폴더 열기', '폴더 이름 수정 · 삭제']],
  ['메모와 할 일', ['새 항목 만들기', '메모 작성', '할 일 작성', '상단 아이콘', 'AI로 할일 만들기', 'AI 정리']],
  ['검색', ['입력하는 동안 (직접 매칭)', 'AI 검색 (키보드의 검색 버튼)', '연결된 카드']],
  ['AI 채팅', ['무엇을 할 수 있나', '동작 원칙', '참조 첨부', '입력과 대화 기록']],
  ['설정과 동기화', ['Lumora 로그인 (마이 탭 상단 카드)', '서식 · 테마', 'AI 설정', '서버 설정', '동기화', '기능 개선 요청']],
  ['홈 화면 위젯', ['위젯 종류', '데이터가 갱신되는 시점', '테마']],
]
const LONG_DESKTOP_CHAPTERS = [1, 3, 6, 7, 10]

const outlineOf = (chapter: ManualChapter): [string, string[]] => {
  const { head, blocks } = splitAtHeading(chapter.text, '## ')
  return [head.split('\n')[0].replace(/^# /, ''), blocks.map((block) => block.title)]
}
const section = (chapter: ManualChapter, name: string) => parseSections(chapter).sections.find((entry) => entry.name === name)
const chapterNo = (no: number) => MANUAL_CHAPTERS.find((chapter) => chapter.no === no)!

describe('the written manual', () => {
  it('has the chapters, headings and sections in order', () => {
    expect(MANUAL_CHAPTERS.map((chapter) => chapter.no)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12])
    expect(MANUAL_CHAPTERS_MOBILE.map((chapter) => chapter.no)).toEqual([1, 2, 3, 4, 5, 6, 7])
    expect(MANUAL_CHAPTERS.map(outlineOf)).toEqual(DESKTOP_OUTLINE)
    expect(MANUAL_CHAPTERS_MOBILE.map(outlineOf)).toEqual(MOBILE_OUTLINE)
  })

  it('is long by sections exactly in desktop chapters 1, 3, 6, 7 and 10, and never on the mobile screens', () => {
    const long = MANUAL_CHAPTERS.filter((chapter) => chapter.text.length > SECTION_SPLIT_THRESHOLD).map((chapter) => chapter.no)
    expect(long).toEqual(LONG_DESKTOP_CHAPTERS)
    for (const chapter of MANUAL_CHAPTERS_MOBILE) expect(chapter.text.length, chapter.title).toBeLessThanOrEqual(SECTION_SPLIT_THRESHOLD)
    const catalogue = chapterCatalog(MANUAL_CHAPTERS)
    expect(catalogue.match(/^ {3}섹션: /gm)).toHaveLength(LONG_DESKTOP_CHAPTERS.length)
  })

  it('keeps the chat chapter\'s long section whole and divides the daily report at its sub-headings', () => {
    expect(section(chapterNo(6), '무엇을 할 수 있나')!.text.length).toBeGreaterThan(3_000)
    const report = splitAtHeading(chapterNo(10).text, '## ').blocks.find((block) => block.title === '일일업무보고')!
    expect(report.text.length).toBeGreaterThan(3_000)
    const names = parseSections(chapterNo(10)).sections.map((entry) => entry.name).filter((name) => name.startsWith('일일업무보고'))
    expect(names).toEqual(['일일업무보고', ...['작성', 'QORS', '메일', '캘린더', '할일', '사내요청', '업무요청 게시판', 'Git'].map((part) => `일일업무보고 > ${part}`)])
    // Only these two sections pass 3,000 characters.
    const longSections = MANUAL_CHAPTERS.flatMap((chapter) => splitAtHeading(chapter.text, '## ').blocks.filter((block) => block.text.length > 3_000))
    expect(longSections.map((block) => block.title)).toEqual(['무엇을 할 수 있나', '일일업무보고'])
  })

  it('gives chapter 10 by the sections asked for', () => {
    const company = chapterNo(10)
    const git = chapterBody(company, ['Git'])
    expect(git).toContain('### Git')
    expect(git).not.toContain('### 메일')
    expect(git).toContain('(이 장에서 생략된 섹션: 로그인 | QORS연동')
    const report = chapterBody(company, ['일일업무보고'])
    for (const part of ['### 작성', '### QORS', '### 업무요청 게시판', '### Git']) expect(report).toContain(part)
    expect(report).not.toContain('## 회의실 조회/예약')
    expect(chapterBody(company, ['없는 절'])).toBe(company.text)
    expect(chapterBody(chapterNo(2), ['카드 만들기'])).toBe(chapterNo(2).text)
  })

  it('answers a new user\'s question about sync from the sync chapter, and the excerpt fits the budget', () => {
    const hits = searchManualSections('동기화', MANUAL_CHAPTERS)
    expect(hits.slice(0, 3).some((hit) => hit.chapterNo === 8)).toBe(true)
    const context = buildManualContext([10, 6, 3], MANUAL_CHAPTERS, undefined, '도움말')
    const bodies = context.split('\n\n도움말 전체 장 목록:\n')[0]
    expect(bodies).toContain('--- 10장 루모라 통합기능 ---')
    expect(bodies).toContain('--- 6장 AI 채팅 ---')
    expect(bodies).not.toContain('--- 3장 ')
  })
})
