/// manage_google_task: adds and completes Google Tasks at once; changes and deletions wait for the
/// user to approve the card.
import { parseMoment, taskDueDate } from '../../../integrations/google/eventTime'
import { GoogleActionError } from '../../../integrations/google/googleActionError'
import { createTask, deleteTask, describeTask, loadTask, updateTask } from '../../../integrations/google/googleTaskMailActions'
import type { GoogleTask, TaskPatch } from '../../../integrations/google/googleTasksApi'
import type { ChatTool, ConfirmRow, ToolContext, ToolResult } from '../chatTool'
import { argString } from '../toolArgs'
import { askConfirm, CANCELLED } from '../toolConfirm'
import { markOnce } from '../turnMarks'
import { googleConnectedDesktopOnly } from './connectionChecks'
import { actionFailure, answeringFailures } from './serviceFailure'
import { badDateMessage } from './toolDates'

const REPEATED = '이 할 일은 이번 요청에서 이미 처리했다. 다시 실행하지 않았다.'
const ACTIONS = ['create', 'update', 'complete', 'delete']

const titleOf = (task: GoogleTask) => task.title || '(제목 없음)'
const optionalRow = (label: string, value: string): ConfirmRow[] => (value ? [{ label, value }] : [])

// A due text that is not a date would otherwise clear the date without saying so.
const unreadableDue = (due: string) => due !== '' && parseMoment(due) === null

// A boolean `completed`, also written as text; undefined when the argument says neither.
function completedArg(args: Record<string, unknown>): boolean | undefined {
  const value = args.completed
  if (value === true || value === 'true') return true
  if (value === false || value === 'false') return false
  return undefined
}

async function create(args: Record<string, unknown>, ctx: ToolContext): Promise<ToolResult> {
  const title = argString(args, 'title')
  if (!title) return { content: '할 일 제목이 비어 있다. 무엇을 추가할지 사용자에게 짧게 되물어라.' }
  const notes = argString(args, 'notes')
  const due = argString(args, 'due')
  if (unreadableDue(due)) return { content: badDateMessage('due', due) }
  if (!markOnce(ctx, `create-task:${title}`)) return { content: '같은 할 일을 이번 요청에서 이미 추가했다. 다시 만들지 않았다.' }
  ctx.onProgress('구글 할 일 추가 중')
  const added = await createTask({ title, notes: notes || undefined, due: due || undefined, list: argString(args, 'listName') })
  return {
    terminal: true,
    content: `구글 할 일에 '${added.summary}'을(를) 추가했어요.`,
    card: { kind: 'rows', title: '구글 할 일 추가됨', rows: [{ label: titleOf(added.task), value: taskDueDate(added.task.due) }] },
  }
}

async function complete(task: GoogleTask, ctx: ToolContext): Promise<ToolResult> {
  if (!markOnce(ctx, `complete-task:${task.id}`)) return { content: REPEATED }
  ctx.onProgress('완료 처리 중')
  await updateTask({ taskId: task.id, listId: task.listId, completed: true })
  return { terminal: true, content: `'${titleOf(task)}'을(를) 완료로 표시했어요.` }
}

async function remove(task: GoogleTask, ctx: ToolContext): Promise<ToolResult> {
  if (!markOnce(ctx, `delete-task:${task.id}`)) return { content: REPEATED }
  const approved = await askConfirm(ctx, {
    title: '구글 할 일을 삭제할까요?',
    rows: [{ label: '할 일', value: describeTask(task) }, ...optionalRow('메모', task.notes)],
    confirmLabel: '삭제',
    danger: true,
  })
  if (!approved) return CANCELLED
  ctx.onProgress('할 일 삭제 중')
  await deleteTask(task.id, task.listId)
  return { terminal: true, content: `'${titleOf(task)}' 할 일을 삭제했어요.` }
}

async function update(args: Record<string, unknown>, task: GoogleTask, ctx: ToolContext): Promise<ToolResult> {
  const patch: TaskPatch = {}
  const changes: string[] = []
  const title = argString(args, 'title')
  if (title) {
    patch.title = title
    changes.push(`제목 → ${title}`)
  }
  const notes = argString(args, 'notes')
  if (notes) {
    patch.notes = notes
    changes.push('메모 변경')
  }
  if (typeof args.due === 'string') {
    const due = args.due.trim()
    if (unreadableDue(due)) return { content: badDateMessage('due', due) }
    patch.due = due
    changes.push(due ? `기한 → ${due}` : '기한 해제')
  }
  const completed = completedArg(args)
  if (completed !== undefined) {
    patch.completed = completed
    changes.push(completed ? '완료로' : '미완료로')
  }
  if (changes.length === 0) return { content: '무엇을 바꿀지가 비어 있다. 바꿀 내용을 사용자에게 되물어라.' }
  if (!markOnce(ctx, `update-task:${task.id}:${changes.join('|')}`)) return { content: '같은 수정을 이번 요청에서 이미 처리했다. 다시 실행하지 않았다.' }
  const approved = await askConfirm(ctx, {
    title: '구글 할 일을 수정할까요?',
    rows: [
      { label: '대상', value: describeTask(task) },
      { label: '변경', value: changes.join(', ') },
    ],
    confirmLabel: '수정',
    danger: false,
  })
  if (!approved) return CANCELLED
  ctx.onProgress('할 일 수정 중')
  const updated = await updateTask({ taskId: task.id, listId: task.listId, ...patch })
  return { terminal: true, content: `할 일을 '${updated.summary}'로 수정했어요.` }
}

async function run(args: Record<string, unknown>, ctx: ToolContext): Promise<ToolResult> {
  const action = argString(args, 'action')
  if (action === 'create') return create(args, ctx)
  if (!ACTIONS.includes(action)) return { content: `알 수 없는 action이다: ${action}. create·update·complete·delete 중 하나여야 한다.` }
  const taskId = argString(args, 'taskId')
  if (!taskId) return { content: '대상 taskId가 없다. list_google_tasks로 먼저 조회해 확인하라. id를 지어내지 마라.' }
  ctx.onProgress('할 일 확인 중')
  const task = await loadTask(taskId, argString(args, 'listId') || '@default')
  if (action === 'complete') return complete(task, ctx)
  if (action === 'delete') return remove(task, ctx)
  return update(args, task, ctx)
}

export const manageGoogleTaskTool: ChatTool = {
  name: 'manage_google_task',
  description: [
    '구글 할 일(Google Tasks)을 추가(create)·수정(update)·완료(complete)·삭제(delete)한다.',
    'update·complete·delete에는 list_google_tasks로 조회한 taskId·listId를 그대로 쓰고, id를 지어내지 마라.',
    'update·delete는 확인 카드를 보여 주고 사용자가 승인한 뒤에만 실행되며, create·complete는 바로 실행된다.',
    '이 앱 안의 할일은 create_note로 만든다(서로 다른 저장소다).',
  ].join(' '),
  parameters: {
    type: 'object',
    properties: {
      action: { type: 'string', enum: ACTIONS, description: '완료를 되돌리려면 update에 completed=false' },
      taskId: { type: 'string', description: 'update·complete·delete: list_google_tasks의 taskId' },
      listId: { type: 'string', description: 'list_google_tasks의 listId (기본 @default)' },
      title: { type: 'string', description: 'create에는 필수' },
      notes: { type: 'string', description: '메모' },
      due: { type: 'string', description: "기한 'YYYY-MM-DD' (구글은 날짜만 저장한다). 빈 문자열이면 기한을 없앤다" },
      completed: { type: 'boolean', description: 'update: 완료 여부' },
      listName: { type: 'string', description: 'create: 목록 이름 (기본 목록이면 비운다)' },
    },
    required: ['action'],
  },
  isAvailable: googleConnectedDesktopOnly,
  run: answeringFailures([GoogleActionError], actionFailure, run),
}
