/// manage_calendar_event: creates Google Calendar events at once, and changes or deletes them only
/// after the user approved the card, since those touch events the user may rely on.
import { defaultEventTimeZone } from '../../eventTimes'
import { describeEvent, formatEventRange, normalizeEventTime, parseMoment } from '../../../integrations/google/eventTime'
import { GoogleActionError } from '../../../integrations/google/googleActionError'
import { isRecurring, type GoogleEvent } from '../../../integrations/google/googleCalendarApi'
import { createEvent, deleteEvent, loadEvent, resolveWritableCalendar, updateEvent, type EventScope } from '../../../integrations/google/googleEventActions'
import type { ChatTool, ConfirmRow, ToolContext, ToolResult } from '../chatTool'
import { argString } from '../toolArgs'
import { askConfirm, CANCELLED } from '../toolConfirm'
import { markOnce } from '../turnMarks'
import { googleConnected } from './connectionChecks'
import { actionFailure, answeringFailures } from './serviceFailure'

const REPEATED = '이 일정은 이번 요청에서 이미 처리했다. 다시 실행하지 않았다.'

const optionalRow = (label: string, value: string): ConfirmRow[] => (value ? [{ label, value }] : [])

const addedCard = (event: GoogleEvent, title: string): ToolResult['card'] => ({
  kind: 'rows',
  title,
  rows: [{ label: event.title.trim() || '(제목 없음)', value: formatEventRange(event) }],
})

async function create(args: Record<string, unknown>, ctx: ToolContext): Promise<ToolResult> {
  const title = argString(args, 'title')
  const start = argString(args, 'start')
  if (!title || !start) return { content: '일정을 만들려면 제목과 시작 시각이 모두 필요하다. 빠진 항목을 사용자에게 한 문장으로 되물어라.' }
  const end = argString(args, 'end')
  // A timed event is written in the user's zone, so Google shows it at the hour the user meant.
  const timeZone = parseMoment(start)?.time ? defaultEventTimeZone() : ''
  const times = normalizeEventTime(start, end, timeZone)
  if (!times) return { content: `일정 시각을 해석하지 못했다 (start=${start}). 시각이 있으면 'YYYY-MM-DDTHH:MM', 종일이면 'YYYY-MM-DD'로 넘겨라.` }
  if (!markOnce(ctx, `create:${title}:${start}`)) return { content: '같은 일정을 이번 요청에서 이미 만들었다. 다시 만들지 않았다.' }
  ctx.onProgress('일정 추가 중')
  const calendar = await resolveWritableCalendar(argString(args, 'calendar'))
  const location = argString(args, 'location')
  const description = argString(args, 'description')
  const added = await createEvent({ title, start, end, timeZone, calendar: calendar.id, location, description })
  return {
    terminal: true,
    content: `${added.calendar.title}에 '${added.summary}' 일정을 추가했어요.`,
    card: addedCard(added.event, '일정 추가됨'),
  }
}

function scopeRow(event: GoogleEvent, scope: EventScope): ConfirmRow[] {
  if (!isRecurring(event)) return []
  return [{ label: '범위', value: scope === 'series' ? '반복 일정 전체' : '반복 일정 중 이 날짜만' }]
}

async function remove(target: { eventId: string; calendarId: string; scope: EventScope; event: GoogleEvent }, ctx: ToolContext): Promise<ToolResult> {
  const { eventId, calendarId, scope, event } = target
  if (!markOnce(ctx, `delete-event:${eventId}:${scope}`)) return { content: REPEATED }
  const approved = await askConfirm(ctx, {
    title: '일정을 삭제할까요?',
    rows: [{ label: '일정', value: describeEvent(event) }, ...optionalRow('장소', event.location), ...scopeRow(event, scope)],
    confirmLabel: '삭제',
    danger: true,
  })
  if (!approved) return CANCELLED
  ctx.onProgress('일정 삭제 중')
  const { summary } = await deleteEvent({ eventId, calendarId, scope, current: event })
  return { terminal: true, content: `'${summary}' 일정을 삭제했어요.` }
}

async function update(
  args: Record<string, unknown>,
  target: { eventId: string; calendarId: string; scope: EventScope; event: GoogleEvent },
  ctx: ToolContext,
): Promise<ToolResult> {
  const { eventId, calendarId, scope, event } = target
  const fields = {
    title: argString(args, 'title'),
    start: argString(args, 'start'),
    end: argString(args, 'end'),
    location: argString(args, 'location'),
    description: argString(args, 'description'),
  }
  const changes = [
    ...(fields.title ? [`제목 → ${fields.title}`] : []),
    ...(fields.start ? [`시작 → ${fields.start}`] : []),
    ...(fields.end ? [`종료 → ${fields.end}`] : []),
    ...(fields.location ? [`장소 → ${fields.location}`] : []),
    ...(fields.description ? ['설명 변경'] : []),
  ]
  if (changes.length === 0) return { content: '무엇을 바꿀지가 비어 있다. 바꿀 내용을 사용자에게 되물어라.' }
  if (!markOnce(ctx, `update-event:${eventId}:${changes.join('|')}`)) return { content: '같은 수정을 이번 요청에서 이미 처리했다. 다시 실행하지 않았다.' }
  const approved = await askConfirm(ctx, {
    title: '일정을 수정할까요?',
    rows: [{ label: '대상', value: describeEvent(event) }, { label: '변경', value: changes.join(', ') }, ...scopeRow(event, scope)],
    confirmLabel: '수정',
    danger: false,
  })
  if (!approved) return CANCELLED
  ctx.onProgress('일정 수정 중')
  const given = Object.fromEntries(Object.entries(fields).filter(([, value]) => value !== ''))
  const updated = await updateEvent({ eventId, calendarId, scope, current: event, ...given })
  return { terminal: true, content: `일정을 '${updated.summary}'로 수정했어요.`, card: addedCard(updated.event, '일정 수정됨') }
}

async function run(args: Record<string, unknown>, ctx: ToolContext): Promise<ToolResult> {
  const action = argString(args, 'action')
  if (action === 'create') return create(args, ctx)
  if (action !== 'update' && action !== 'delete') return { content: `알 수 없는 action이다: ${action}. create·update·delete 중 하나여야 한다.` }
  const eventId = argString(args, 'eventId')
  if (!eventId) return { content: '수정·삭제할 일정의 eventId가 없다. list_calendar_events로 먼저 조회해 확인하라. id를 지어내지 마라.' }
  const calendarId = argString(args, 'calendarId') || 'primary'
  ctx.onProgress('일정 확인 중')
  const event = await loadEvent(eventId, calendarId)
  const target = { eventId, calendarId, scope: (argString(args, 'scope') === 'series' ? 'series' : 'instance') as EventScope, event }
  return action === 'delete' ? remove(target, ctx) : update(args, target, ctx)
}

export const manageCalendarEventTool: ChatTool = {
  name: 'manage_calendar_event',
  description: [
    '구글 캘린더 일정을 추가(create)·수정(update)·삭제(delete)한다("내일 3시에 회의 잡아줘", "그 일정 4시로 옮겨줘", "금요일 워크숍 취소해줘").',
    'update·delete에는 list_calendar_events로 조회한 eventId·calendarId를 그대로 쓰고, id를 지어내지 마라.',
    'update·delete는 확인 카드를 보여 주고 사용자가 승인한 뒤에만 실행되며, create는 바로 추가된다.',
    '이 앱의 메모·할일은 create_note, 구글 할 일은 manage_google_task를 쓴다.',
  ].join(' '),
  parameters: {
    type: 'object',
    properties: {
      action: { type: 'string', enum: ['create', 'update', 'delete'], description: 'create=추가, update=수정, delete=삭제' },
      eventId: { type: 'string', description: 'update·delete: list_calendar_events의 eventId' },
      calendarId: { type: 'string', description: 'update·delete: list_calendar_events의 calendarId (기본 primary)' },
      title: { type: 'string', description: 'create에는 필수. update에서는 제목을 바꿀 때만' },
      start: { type: 'string', description: "시작. 시각이 있으면 'YYYY-MM-DDTHH:MM'(24시간제), 종일이면 'YYYY-MM-DD'. 상대 날짜는 날짜로 바꿔 넘긴다" },
      end: { type: 'string', description: '종료 시각, 또는 종일 일정의 마지막 날 (기본 1시간, 종일은 하루). 시작만 옮기면 길이는 유지된다' },
      location: { type: 'string', description: '장소' },
      description: { type: 'string', description: '설명' },
      calendar: { type: 'string', description: 'create만: 사용자가 말한 캘린더 이름 (없으면 기본 캘린더)' },
      scope: { type: 'string', enum: ['instance', 'series'], description: '반복 일정: instance=이 날짜만(기본), series=반복 전체' },
    },
    required: ['action'],
  },
  isAvailable: googleConnected,
  run: answeringFailures([GoogleActionError], actionFailure, run),
}
