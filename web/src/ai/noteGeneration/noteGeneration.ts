/// From a note's text the utility AI makes an organised version, a title, a todo list and calendar
/// events; every answer is validated here before a preview shows it.
import { formatDateIso } from '../../data/localTime'
import type { GeneratedEvent } from '../eventTimes'
import { chatCompletion, chatJsonDetailed } from '../llmClient'
import { ORGANIZE_SYSTEM } from '../organizeSystem'
import { buildCustomOrganizeSystem, EVENT_GEN_SYSTEM, ORGANIZE_TITLE_SYSTEM, TODO_GEN_SYSTEM } from './noteGenPrompts'
import type { GeneratedTodoList, OrganizedNote } from '../../data/ports/assistantServices'
import { normalizeEventGenList, normalizeTodoGen, sanitizeGeneratedTitle } from './noteGenValidation'

const WEEKDAYS = ['일', '월', '화', '수', '목', '금', '토']

/// Room for an organised note that keeps everything: twice the text, within 2,048 to 8,192 tokens.
export function organizeTokenLimit(text: string): number {
  return Math.min(8192, Math.max(2048, 2 * text.length))
}

/// The note tidied by the default instructions or the user's own; throws the LLM client's errors.
/// The title step never fails the organising.
export async function organizeMeetingNotes(text: string, instruction = '', options: { generateTitle?: boolean } = {}): Promise<OrganizedNote> {
  const system = instruction.trim() ? buildCustomOrganizeSystem(instruction) : ORGANIZE_SYSTEM
  const content = await chatCompletion(
    [
      { role: 'system', content: system },
      { role: 'user', content: `다음 메모를 정리해줘:\n\n${text}` },
    ],
    { temperature: 0.3, maxTokens: organizeTokenLimit(text) },
  )
  if (!options.generateTitle) return { content, title: '' }
  const title = await generateNoteTitle(content).catch(() => '')
  return { content, title }
}

/// A one-line title of at most about 20 characters; throws "제목을 만들지 못했습니다" for an empty answer.
export async function generateNoteTitle(text: string): Promise<string> {
  const answer = await chatCompletion(
    [
      { role: 'system', content: ORGANIZE_TITLE_SYSTEM },
      { role: 'user', content: `다음 내용의 제목을 지어줘:\n\n${text.slice(0, 2000)}` },
    ],
    { temperature: 0.3, maxTokens: 128 },
  )
  const title = sanitizeGeneratedTitle(answer)
  if (!title) throw new Error('제목을 만들지 못했습니다')
  return title
}

/// The actions of the text as a todo list of 1 to 20 entries; throws the client's or the check's error.
export async function generateTodoChecklist(text: string): Promise<GeneratedTodoList> {
  const answer = await chatJsonDetailed(TODO_GEN_SYSTEM, `다음 텍스트에서 할 일 목록을 만들어줘:\n\n${text}`, 1024)
  if (answer.error !== null) throw new Error(answer.error)
  return normalizeTodoGen(answer.data)
}

/// "YYYY-MM-DD (요일)" of the card's creation time, or of now when that does not parse.
export function eventBaseDate(createdAt: string | null | undefined, now = new Date()): string {
  // The database writes local times with a space; the date constructor reads them with a "T".
  const parsed = createdAt ? new Date(createdAt.trim().replace(' ', 'T')) : null
  const base = parsed && !Number.isNaN(parsed.getTime()) ? parsed : now
  return `${formatDateIso(base)} (${WEEKDAYS[base.getDay()]})`
}

/// The events of the note, relative dates resolved against its creation date; at least one, or a throw.
export async function generateEventFromNote(title: string, body: string, createdAt: string | null | undefined): Promise<GeneratedEvent[]> {
  const user = [`기준일: ${eventBaseDate(createdAt)}`, `메모 제목: ${title || '(없음)'}`, '', '다음 메모에서 일정을 모두 추출해줘:', '', body].join('\n')
  const answer = await chatJsonDetailed(EVENT_GEN_SYSTEM, user, 1024)
  if (answer.error !== null) throw new Error(answer.error)
  const events = normalizeEventGenList(answer.data)
  if (events.length === 0) throw new Error('메모에서 날짜를 찾지 못했습니다')
  return events
}
