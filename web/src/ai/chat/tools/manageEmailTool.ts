/// manage_email: marks a message read, archives it or moves it to the trash; only the trash asks
/// the user first, the other two are undone in one click in the mailbox.
import { GoogleActionError } from '../../../integrations/google/googleActionError'
import { archiveEmail, describeEmail, loadEmail, markEmailRead, trashEmail } from '../../../integrations/google/googleTaskMailActions'
import type { ChatTool, ToolContext, ToolResult } from '../chatTool'
import { argString } from '../toolArgs'
import { askConfirm, CANCELLED } from '../toolConfirm'
import { markOnce } from '../turnMarks'
import { googleConnectedDesktopOnly } from './connectionChecks'
import { actionFailure, answeringFailures } from './serviceFailure'

const QUICK_ACTIONS: Record<string, { progress: string; act: (id: string) => Promise<void>; done: string }> = {
  mark_read: { progress: '읽음 처리 중', act: markEmailRead, done: '메일을 읽음으로 표시했어요.' },
  archive: { progress: '메일 보관 중', act: archiveEmail, done: '메일을 보관했어요.' },
}

async function trash(id: string, ctx: ToolContext): Promise<ToolResult> {
  ctx.onProgress('메일 확인 중')
  const mail = await loadEmail(id)
  const approved = await askConfirm(ctx, {
    title: '메일을 휴지통으로 옮길까요?',
    rows: [
      { label: '제목', value: mail.subject || '(제목 없음)' },
      { label: '보낸사람', value: mail.from },
      ...(mail.date ? [{ label: '날짜', value: mail.date }] : []),
    ],
    confirmLabel: '휴지통으로',
    danger: true,
  })
  if (!approved) return CANCELLED
  ctx.onProgress('휴지통으로 이동 중')
  await trashEmail(id)
  return { terminal: true, content: `'${describeEmail(mail)}' 메일을 휴지통으로 옮겼어요.` }
}

async function run(args: Record<string, unknown>, ctx: ToolContext): Promise<ToolResult> {
  const id = argString(args, 'id')
  if (!id) return { content: '대상 메일 id가 없다. list_emails로 먼저 조회해 id를 확인하라. id를 지어내지 마라.' }
  const action = argString(args, 'action')
  const quick = Object.hasOwn(QUICK_ACTIONS, action) ? QUICK_ACTIONS[action] : null
  if (!quick && action !== 'trash') return { content: `알 수 없는 action이다: ${action}. mark_read·archive·trash 중 하나여야 한다.` }
  if (!markOnce(ctx, `mail:${action}:${id}`)) return { content: '이 메일은 이번 요청에서 이미 처리했다. 다시 실행하지 않았다.' }
  if (!quick) return trash(id, ctx)
  ctx.onProgress(quick.progress)
  await quick.act(id)
  return { terminal: true, content: quick.done }
}

export const manageEmailTool: ChatTool = {
  name: 'manage_email',
  description: [
    'Gmail 메일을 읽음 처리(mark_read)·보관(archive)·휴지통으로 이동(trash)한다. id는 list_emails에서 받은 값만 쓰고 지어내지 마라.',
    '휴지통으로 옮기기는 확인 카드를 보여 주고 사용자가 승인한 뒤에만 실행된다. 읽음 처리와 보관은 바로 실행된다.',
    '메일 보내기(답장·새 메일)는 지원하지 않으니 그렇게 안내하라.',
  ].join(' '),
  parameters: {
    type: 'object',
    properties: {
      action: { type: 'string', enum: ['mark_read', 'archive', 'trash'], description: '휴지통은 30일 동안 되살릴 수 있다. 영구 삭제는 할 수 없다' },
      id: { type: 'string', description: 'list_emails의 id' },
    },
    required: ['action', 'id'],
  },
  isAvailable: googleConnectedDesktopOnly,
  run: answeringFailures([GoogleActionError], actionFailure, run),
}
