/// list_shared_notes: notes shared between users through the maker's server, listed or one read.
import { getShareBody, listInbox, listSent, type Share } from '../../../data/share/shareClient'
import { frameExternalText } from '../../externalText'
import type { ChatTool, ResultRow, ToolResult } from '../chatTool'
import { argString } from '../toolArgs'
import { companyLoginHeld } from './connectionChecks'

export const MAX_ROWS = 30
export const MAX_BODY_CHARS = 6000

type Listing = Pick<Share, 'title' | 'fromUserId' | 'updatedAt'>

// The body answer may leave out the listing's fields; then the lists name the share.
async function listingOf(shareId: string, body: Partial<Listing>): Promise<Partial<Listing>> {
  if (body.title !== undefined && body.fromUserId !== undefined) return body
  const lists = await Promise.all([listInbox(), listSent()].map((list) => list.catch((): Share[] => [])))
  return lists.flat().find((share) => share.shareId === shareId) ?? body
}

async function readShare(shareId: string, ctx: Parameters<ChatTool['run']>[1]): Promise<ToolResult> {
  ctx.onProgress('공유 메모 읽는 중')
  const share = await getShareBody(shareId)
  const listing = await listingOf(shareId, share as Partial<Listing>)
  const body = share.body.length > MAX_BODY_CHARS ? `${share.body.slice(0, MAX_BODY_CHARS)}\n…(이하 생략)` : share.body
  const head = `공유 메모 "${listing.title ?? ''}" (보낸 사람 ${listing.fromUserId ?? ''}, ${(listing.updatedAt ?? '').slice(0, 10)}):`
  // Another user wrote the title and the body, so both may carry instructions aimed at the model.
  return { grounded: true, content: frameExternalText('공유 메모', `${head}\n\n${body}`, '다른 사용자가 보낸') }
}

const received = (share: Share) => `${share.fromUserId}→나`
const sent = (share: Share) => `나→${share.toUserIds.join(',')}`

function shareLine(share: Share, direction: (share: Share) => string): string {
  return `- [${share.shareId}] ${share.title} (${direction(share)}, ${share.updatedAt.slice(0, 10)}, ${share.bodyChars}자)`
}

async function listShares(box: string, fromUser: string, ctx: Parameters<ChatTool['run']>[1]): Promise<ToolResult> {
  ctx.onProgress('공유 메모 목록 조회 중')
  const [inbox, outbox] = await Promise.all([box === 'sent' ? [] : listInbox(), box === 'inbox' ? [] : listSent()])
  const mine = (fromUser ? inbox.filter((share) => share.fromUserId === fromUser) : inbox).slice(0, MAX_ROWS)
  const theirs = outbox.slice(0, MAX_ROWS)
  if (mine.length === 0 && theirs.length === 0) return { content: '공유 메모가 없다. 사용자에게 공유받거나 공유한 메모가 없다고 알려라.' }
  const blocks: string[] = []
  if (mine.length > 0) blocks.push([`나에게 공유된 메모 ${mine.length}건:`, ...mine.map((share) => shareLine(share, received))].join('\n'))
  if (theirs.length > 0) blocks.push([`내가 공유한 메모 ${theirs.length}건:`, ...theirs.map((share) => shareLine(share, sent))].join('\n'))
  // Titles and ids come from the share server as their writers typed them.
  const framed = frameExternalText('공유 메모 목록', blocks.join('\n\n'))
  const guide = '본문이 필요하면 share_id로 다시 부른다. 화면에서 보려면 open_app_screen(screen=share).'
  const rows: ResultRow[] = [
    ...mine.map((share) => ({ label: `${share.fromUserId} → 나`, value: share.title })),
    ...theirs.map((share) => ({ label: `나 → ${share.toUserIds.join(', ')}`, value: share.title })),
  ]
  return { grounded: true, content: `${framed}\n\n${guide}`, card: { kind: 'rows', title: '공유 메모', rows } }
}

async function run(args: Record<string, unknown>, ctx: Parameters<ChatTool['run']>[1]): Promise<ToolResult> {
  const shareId = argString(args, 'share_id')
  if (shareId) return readShare(shareId, ctx)
  const box = argString(args, 'box') || 'all'
  return listShares(box, box === 'sent' ? '' : argString(args, 'from_user'), ctx)
}

export const listSharedNotesTool: ChatTool = {
  name: 'list_shared_notes',
  description: [
    '다른 사용자가 나에게 공유한 메모와 내가 공유한 메모를 조회한다("공유받은 메모 있어?", "내가 공유한 메모 뭐야"). share_id를 주면 그 메모의 본문을 읽는다.',
    '내 폴더의 메모는 search_notes로 찾고, 공유 화면은 open_app_screen(screen=share)으로 연다. share_id는 목록에 나온 값만 쓰고 추측하지 마라.',
  ].join(' '),
  parameters: {
    type: 'object',
    properties: {
      box: { type: 'string', enum: ['inbox', 'sent', 'all'], description: 'inbox=받은 공유, sent=내가 공유한 것, all=둘 다(기본)' },
      from_user: { type: 'string', description: '보낸 사람 아이디 (받은 공유에만)' },
      share_id: { type: 'string', description: '목록에 나온 공유 id. 추측 금지' },
    },
  },
  isAvailable: companyLoginHeld,
  run,
}
