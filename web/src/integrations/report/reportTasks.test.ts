import { describe, expect, it } from 'vitest'
import { getDb } from '../../data/db'
import { mapItemRow } from '../../data/rows/rowMappers'
import { useTestKit } from '../../data/testing/testKit'
import { INBOX_PROJECT_UID } from '../../data/vaultNames'
import { appTasksCompletedToday, fetchTodayReportTasks, type FolderRecord } from './reportTasks'

const DAY = new Date(2026, 2, 14, 18, 0)
const FOLDERS: FolderRecord[] = [
  { id: 1, uid: INBOX_PROJECT_UID, name: '할일', parent_id: null },
  { id: 2, uid: 'f-work', name: '업무', parent_id: null },
  { id: 3, uid: 'f-web', name: '웹', parent_id: 2 },
]

const item = (fields: Record<string, unknown>) =>
  mapItemRow({ id: 1, project_id: 3, uid: 'u1', kind: 'todo', title: '', content: '', completed: 0, hidden: 0, ...fields })

const shown = (entries: ReturnType<typeof appTasksCompletedToday>) => entries.map((entry) => `${entry.key}|${entry.title}|${entry.listTitle}|${entry.notes}|${entry.due}`)

describe('appTasksCompletedToday', () => {
  it.each([
    [
      'checklist lines checked today, one checked yesterday and one without a time',
      item({
        title: '배포',
        due_date: '2026-03-20',
        content: [
          '- [x] 빌드 <!--done:2026-03-14T09:00:00-->',
          '  로그 확인',
          '- [x] 어제 일 <!--done:2026-03-13T23:59:00-->',
          '- [x] 테스트 <!--due:2026-03-15--> <!--done:2026-03-14T00:00:00-->',
          '- [x] 시각 없음',
        ].join('\n'),
      }),
      ['app:u1:0|빌드|업무/웹 / 배포|로그 확인|2026-03-20', 'app:u1:2|테스트|업무/웹 / 배포||2026-03-15'],
    ],
    [
      'a global todo completed today, listed once with its whole content',
      item({ project_id: 1, uid: 'g1', title: '전화', content: '- [x] 김 과장\n메모', completed: 1, completed_at: '2026-03-14T08:00:00.000000' }),
      ['app:g1|전화|전역 할일|- [x] 김 과장\n메모|'],
    ],
    ['a global todo completed yesterday', item({ project_id: 1, completed: 1, completed_at: '2026-03-13T08:00:00.000000' }), []],
    ['a hidden todo', item({ hidden: 1, content: '- [x] a <!--done:2026-03-14T09:00:00-->' }), []],
    ['a todo of a folder that is gone', item({ project_id: 99, content: '- [x] a <!--done:2026-03-14T09:00:00-->' }), []],
    ['a note', item({ kind: 'note', content: '- [x] a <!--done:2026-03-14T09:00:00-->' }), []],
  ])('%s', (_, card, expected) => expect(shown(appTasksCompletedToday([card], FOLDERS, DAY))).toEqual(expected))
})

describe('fetchTodayReportTasks', () => {
  useTestKit()

  it("lists the application's tasks when Google is not connected, with Google's failure beside them", async () => {
    const db = await getDb()
    await db.execute("INSERT INTO projects (id, uid, name) VALUES (2, 'f-work', '업무')")
    const lines = '- [x] b <!--done:2026-03-14T09:00:00-->\n- [x] a <!--done:2026-03-14T09:00:00-->\n- [x] c <!--done:2026-03-14T11:00:00-->'
    await db.execute("INSERT INTO project_items (project_id, uid, kind, title, content) VALUES (2, 'c1', 'todo', '카드', ?)", [lines])
    const result = await fetchTodayReportTasks(DAY)
    // Newest first; equal times by key.
    expect(result.items.map((entry) => `${entry.key} ${entry.source}`)).toEqual(['app:c1:2 앱 할일', 'app:c1:0 앱 할일', 'app:c1:1 앱 할일'])
    expect(result.failures).toEqual([{ source: '구글 할일', message: '구글 계정이 연결되어 있지 않습니다. 구글연동 탭에서 연결하세요.' }])
  })
})
