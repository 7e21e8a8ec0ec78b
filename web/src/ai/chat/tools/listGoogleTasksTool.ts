/// list_google_tasks: the items of one Google Tasks list.
import { taskDueDate } from '../../../integrations/google/eventTime'
import { GoogleActionError } from '../../../integrations/google/googleActionError'
import { resolveTaskList } from '../../../integrations/google/googleTaskMailActions'
import { listGoogleTasks, type GoogleTask } from '../../../integrations/google/googleTasksApi'
import type { ChatTool, ToolResult } from '../chatTool'
import { argFlag, argString } from '../toolArgs'
import { googleConnectedDesktopOnly } from './connectionChecks'
import { oneLine } from '../../externalText'
import { actionFailure, answeringFailures } from './serviceFailure'

export const MAX_TASKS = 20
export const NOTES_SNIPPET_LEN = 150
const CARD_ROWS = 12

function taskLines(task: GoogleTask): string[] {
  const due = taskDueDate(task.due)
  const head =
    `- [taskId=${task.id} listId=${task.listId}] ${oneLine(task.title) || '(제목 없음)'}` + (due ? ` (기한 ${due})` : '') + (task.completed ? ' (완료)' : '')
  const notes = oneLine(task.notes)
  if (!notes) return [head]
  return [head, `  ${notes.length > NOTES_SNIPPET_LEN ? `${notes.slice(0, NOTES_SNIPPET_LEN)}…` : notes}`]
}

async function run(args: Record<string, unknown>, ctx: Parameters<ChatTool['run']>[1]): Promise<ToolResult> {
  const showCompleted = argFlag(args, 'showCompleted')
  const list = await resolveTaskList(argString(args, 'listName'))
  ctx.onProgress('구글 할 일 조회 중')
  const tasks = await listGoogleTasks({ taskListId: list.id, showCompleted, showHidden: showCompleted })
  if (tasks.length === 0) {
    return { grounded: true, content: `구글 할 일 '${list.title}'에 ${showCompleted ? '' : '미완료 '}항목이 없다. 할 일을 지어내지 마라.` }
  }
  const lines = [`구글 할 일 '${list.title}' ${tasks.length}건:`, ...tasks.slice(0, MAX_TASKS).flatMap(taskLines)]
  if (tasks.length > MAX_TASKS) {
    lines.push(`(총 ${tasks.length}건 중 ${MAX_TASKS}건만 표시 — 나머지가 필요하면 목록이나 조건을 좁혀 달라고 사용자에게 안내하라)`)
  }
  lines.push('이 목록이 곧 조회 결과다. 여기 없는 항목을 지어내지 마라. 수정·완료·삭제가 필요하면 위 taskId·listId 값을 manage_google_task에 그대로 넘겨라.')
  return {
    grounded: true,
    content: lines.join('\n'),
    card: {
      kind: 'rows',
      title: `구글 할 일 · ${list.title} · ${tasks.length}건`,
      rows: tasks.slice(0, CARD_ROWS).map((task) => ({ label: (task.completed ? '✓ ' : '') + (task.title || '(제목 없음)'), value: taskDueDate(task.due) })),
    },
  }
}

export const listGoogleTasksTool: ChatTool = {
  name: 'list_google_tasks',
  description: [
    '구글 계정의 할 일(Google Tasks)을 조회한다("구글 할일 뭐 남았어", "내 할 일 목록 보여줘"). 수정·완료·삭제하려면 먼저 여기서 taskId를 확인한다.',
    '이 앱의 할일 패널은 list_app_todos, 메모 내용은 search_notes로 찾는다(서로 다른 저장소다).',
  ].join(' '),
  parameters: {
    type: 'object',
    properties: {
      listName: { type: 'string', description: '할 일 목록 이름 (기본 목록이면 비운다)' },
      showCompleted: { type: 'boolean', description: '완료한 항목도 보려면 true' },
    },
  },
  isAvailable: googleConnectedDesktopOnly,
  run: answeringFailures([GoogleActionError], actionFailure, run),
}
