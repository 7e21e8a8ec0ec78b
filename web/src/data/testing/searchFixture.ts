/// A dozen Korean cards written straight into the test database, for the search tests: tiers and
/// ranks of the ranked search, a folder-information memo, an image-only hit, a literal "%",
/// dependency links, and times spread over March 2026 (the week of 9 March is "last week" on the 18th).
import { getDb } from '../db'
import type { TestKit } from './testKit'

export const FOLDER = { work: 10, personal: 11, deploys: 12, inbox: 13 }

/// Card ids by name.
export const CARD = {
  minutes: 1, folderInfo: 2, deployMemo: 3, todo: 4, screenshot: 5, percent: 6, noPercent: 7,
  meetingRoom: 8, fragment: 9, lunch: 10, hiddenMinutes: 11, followUp: 12, prep: 13, hiddenLinked: 14, english: 15,
}

type Card = [id: number, folder: number, kind: string, title: string, content: string, created: string, updated: string, hidden?: number]

const CARDS: Card[] = [
  [CARD.minutes, FOLDER.work, 'memo', '주간 회의록', '3월 둘째 주 회의록 정리. 배포 일정 논의', '2026-03-10T10:00:00.000000', '2026-03-10T10:00:00.000000'],
  [CARD.folderInfo, FOLDER.work, 'memo', ' #폴더정보 ', '회의록 배포 대시보드 50% 모든 낱말', '2026-03-11 09:00:00', '2026-03-17 09:00:00'],
  [CARD.deployMemo, FOLDER.deploys, 'memo', '배포 메모', '서버 배포 절차 메모', '2026-03-12 15:00:00', '2026-03-12 15:00:00'],
  [CARD.todo, FOLDER.work, 'todo', '할 일', '- [ ] 배포 확인\n- [x] 회의 준비', '2026-02-01 08:00:00', '2026-03-01 08:00:00'],
  [CARD.screenshot, FOLDER.work, 'memo', '스크린샷', '![화면](/attachments/2026-03/aaaaaaaaaaaaaaaa.png)', '2026-02-02 08:00:00', '2026-03-02 08:00:00'],
  [CARD.percent, FOLDER.personal, 'memo', '할인율', '가격 50% 할인', '2026-02-03 08:00:00', '2026-03-03 08:00:00'],
  [CARD.noPercent, FOLDER.personal, 'memo', '할인', '가격 50 할인', '2026-02-04 08:00:00', '2026-03-04 08:00:00'],
  [CARD.meetingRoom, FOLDER.work, 'memo', '회의실 예약', '회의실 잡기', '2026-02-05 08:00:00', '2026-03-05 08:00:00'],
  [CARD.fragment, FOLDER.work, 'memo', '의록', '', '2026-02-06 08:00:00', '2026-03-06 08:00:00'],
  [CARD.lunch, FOLDER.personal, 'memo', '점심 메뉴', '김치찌개', '2026-02-07 08:00:00', '2026-03-07 08:00:00'],
  [CARD.hiddenMinutes, FOLDER.work, 'memo', '숨긴 회의록', '', '2026-02-08 08:00:00', '2026-03-08 08:00:00', 1],
  [CARD.followUp, FOLDER.deploys, 'memo', '배포 후속', '점검 목록', '2026-02-09 08:00:00', '2026-02-09 08:00:00'],
  [CARD.prep, FOLDER.work, 'todo', '준비', '- [ ] 안건 정리', '2026-02-10 08:00:00', '2026-02-10 08:00:00'],
  [CARD.hiddenLinked, FOLDER.deploys, 'memo', '숨은 연결', '', '2026-02-11 08:00:00', '2026-02-11 08:00:00', 1],
  [CARD.english, FOLDER.deploys, 'memo', 'Release note', 'deploy script', '2026-02-12 08:00:00', '2026-02-12 08:00:00'],
]

// Links in id order: one of each direction, and two to cards a search never shows.
const DEPS: [from: number, to: number][] = [
  [CARD.deployMemo, CARD.followUp],
  [CARD.prep, CARD.minutes],
  [CARD.minutes, CARD.folderInfo],
  [CARD.deployMemo, CARD.hiddenLinked],
]

export async function seedSearchCards(kit: TestKit): Promise<void> {
  await getDb()
  const db = kit.sql.database()
  const folder = db.prepare('INSERT INTO projects (id, uid, name, system, sort_order) VALUES (?, ?, ?, ?, ?)')
  folder.run(FOLDER.work, 'f000000000000010', '업무', 0, 1)
  folder.run(FOLDER.personal, 'f000000000000011', '개인', 0, 2)
  folder.run(FOLDER.deploys, 'f000000000000012', '배포 기록', 0, 0)
  folder.run(FOLDER.inbox, '0000000000000001', '배포 수신함', 1, 3)
  const card = db.prepare(
    'INSERT INTO project_items (id, uid, project_id, kind, title, content, created_at, updated_at, hidden) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)',
  )
  for (const [id, project, kind, title, content, created, updated, hidden] of CARDS) {
    card.run(id, `c${String(id).padStart(15, '0')}`, project, kind, title, content, created, updated, hidden ?? 0)
  }
  const dep = db.prepare('INSERT INTO project_item_deps (from_item_id, to_item_id) VALUES (?, ?)')
  for (const [from, to] of DEPS) dep.run(from, to)
  db.prepare("INSERT INTO attachments (id, item_id, display_path, description) VALUES (?, ?, ?, ?)").run(
    'aaaaaaaaaaaaaaaa',
    CARD.screenshot,
    'attachments/2026-03/aaaaaaaaaaaaaaaa.png',
    JSON.stringify({ 이미지설명: '서버 대시보드 화면', 이미지텍스트: 'CPU 사용률 95%' }),
  )
}
