/// Gmail v1: message summaries and bodies, read, archive and trash.
import { base64UrlToString } from '../base64Url'
import { GMAIL_BASE } from './googleConfig'
import { googleApi, GoogleApiError, pathId, queryOf } from './googleApi'

export interface GmailSummary {
  id: string
  threadId: string
  subject: string
  from: string
  to: string
  date: string
  snippet: string
  unread: boolean
}

export interface GmailBody {
  text: string
  isHtml: boolean
}

interface GmailHeader {
  name?: string
  value?: string
}

export interface GmailPart {
  mimeType?: string
  body?: { data?: string }
  parts?: GmailPart[]
  headers?: GmailHeader[]
}

interface GmailMessage {
  id?: string
  threadId?: string
  snippet?: string
  labelIds?: string[]
  payload?: GmailPart
}

const messagePath = (id: string) => `${GMAIL_BASE}/messages/${pathId(id)}`

/// The first header of that name, ignoring case, or empty text.
export function gmailHeader(headers: GmailHeader[] | undefined, name: string): string {
  const wanted = name.toLowerCase()
  return headers?.find((header) => header.name?.toLowerCase() === wanted)?.value ?? ''
}

/// The first plain-text part, else the first HTML part, depth first.
export function extractGmailBody(payload: GmailPart | undefined): GmailBody {
  if (!payload) return { text: '', isHtml: false }
  const nodes: GmailPart[] = []
  const collect = (node: GmailPart) => {
    nodes.push(node)
    node.parts?.forEach(collect)
  }
  collect(payload)
  const plain = nodes.find((node) => node.mimeType === 'text/plain' && node.body?.data)
  if (plain) return { text: base64UrlToString(plain.body!.data!), isHtml: false }
  const html = nodes.find((node) => node.mimeType === 'text/html' && node.body?.data)
  if (html) return { text: base64UrlToString(html.body!.data!), isHtml: true }
  return { text: '', isHtml: false }
}

export async function getGmailSummary(id: string): Promise<GmailSummary> {
  const message = await googleApi<GmailMessage>(
    messagePath(id) + '?format=metadata&metadataHeaders=Subject&metadataHeaders=From&metadataHeaders=To&metadataHeaders=Date',
  )
  const headers = message.payload?.headers
  return {
    id: message.id ?? id,
    threadId: message.threadId ?? '',
    subject: gmailHeader(headers, 'Subject'),
    from: gmailHeader(headers, 'From'),
    to: gmailHeader(headers, 'To'),
    date: gmailHeader(headers, 'Date'),
    snippet: message.snippet ?? '',
    unread: message.labelIds?.includes('UNREAD') ?? false,
  }
}

const isGone = (error: unknown) => error instanceof GoogleApiError && (error.status === 404 || error.status === 410)

/// Summaries of the first page of messages matching `q`, in the list's order. A message deleted
/// between the list and its summary is left out; any other failure fails the call.
export async function listGmailMessages(query: { q?: string; maxResults?: number } = {}): Promise<GmailSummary[]> {
  const list = await googleApi<{ messages?: { id?: string }[] }>(
    `${GMAIL_BASE}/messages` + queryOf([['q', query.q ?? 'in:inbox'], ['maxResults', query.maxResults ?? 20]]),
  )
  const ids = (list.messages ?? []).flatMap((entry) => (entry.id ? [entry.id] : []))
  const summaries = await Promise.all(
    ids.map((id) =>
      getGmailSummary(id).catch((error: unknown) => {
        if (isGone(error)) return null
        throw error
      }),
    ),
  )
  return summaries.filter((summary): summary is GmailSummary => summary !== null)
}

export async function getGmailMessageBody(id: string): Promise<GmailBody> {
  return extractGmailBody((await googleApi<GmailMessage>(messagePath(id))).payload)
}

export async function markGmailRead(id: string): Promise<void> {
  await googleApi(`${messagePath(id)}/modify`, { method: 'POST', json: { removeLabelIds: ['UNREAD'] } })
}

export async function archiveGmailMessage(id: string): Promise<void> {
  await googleApi(`${messagePath(id)}/modify`, { method: 'POST', json: { removeLabelIds: ['INBOX'] } })
}

export async function trashGmailMessage(id: string): Promise<void> {
  await googleApi(`${messagePath(id)}/trash`, { method: 'POST' })
}
