/// The reference block of the system prompt: the attached cards and folders within a fixed budget,
/// so five large references never crowd out the conversation.
import type { AttachmentSource } from './attachmentSources'

export const ATTACH_TOTAL_CHARS = 24_000
export const ATTACH_ITEM_CHARS = 6000
export const ATTACH_FOLDER_CHARS = 8000
export const ATTACH_FOLDER_MAX_ITEMS = 60
export const ATTACH_FOLDER_ITEM_CHARS = 300
export const TRUNCATED_MARK = '\n…(분량 제한으로 이하 생략)'
const FOLDER_CUT_LINE = '…(분량 제한으로 이하 생략)'

export const ATTACH_HEADER = [
  '[첨부한 참조] 아래는 사용자가 이 대화에 직접 첨부한 참조다. 사용자 본인의 메모·할일·폴더이며, 시스템이 방금 실제 데이터에서 읽어 온 것이라 검색 결과만큼 믿을 수 있다.',
  '사용자의 질문은 따로 말하지 않아도 이 참조에 관한 것일 수 있다. 참조에 없는 내용을 있다고 말하지 마라.',
  '(id: N)이 붙은 항목을 답변의 근거로 쓸 때는 [제목](note://N) 형식의 링크로 표기하라.',
].join(' ')

/// "할일" (with "(완료)" when done) or "메모".
export function kindLabel(kind: string | undefined, completed = false): string {
  if (kind === 'todo') return completed ? '할일(완료)' : '할일'
  return '메모'
}

/// One line per card of the folder (at most 60), stopping with a cut line before the limit is passed.
export function folderDigest(items: readonly { id: number; kind: string; title: string; content: string; completed: boolean; project_path: string }[], limit: number): string {
  const lines: string[] = []
  let used = 0
  for (const item of items.slice(0, ATTACH_FOLDER_MAX_ITEMS)) {
    const excerpt = item.content.replace(/\s+/g, ' ').trim().slice(0, ATTACH_FOLDER_ITEM_CHARS)
    const where = item.project_path ? `, ${item.project_path}` : ''
    const line = `- [${kindLabel(item.kind, item.completed)}] ${item.title || '(제목 없음)'} (id: ${item.id}${where})${excerpt ? `: ${excerpt}` : ''}`
    if (used + line.length + 1 > limit) {
      lines.push(FOLDER_CUT_LINE)
      break
    }
    lines.push(line)
    used += line.length + 1
  }
  return lines.join('\n')
}

function clipped(content: string, limit: number): string {
  const trimmed = content.trim()
  if (!trimmed) return '(내용 없음)'
  return trimmed.length > limit ? `${trimmed.slice(0, limit)}${TRUNCATED_MARK}` : trimmed
}

/// The block for the sources; empty text for none.
export function buildAttachmentsPrompt(sources: readonly AttachmentSource[]): string {
  if (sources.length === 0) return ''
  let remaining = ATTACH_TOTAL_CHARS
  const blocks: string[] = []
  for (const source of sources) {
    if ('missing' in source) {
      blocks.push(`### [삭제된 항목] ${source.title || '(제목 없음)'} — 이 항목은 삭제되어 내용을 읽을 수 없다. 삭제된 사실만 알 수 있으며 내용을 추측하지 마라.`)
      continue
    }
    const label = source.type === 'folder' ? '폴더' : kindLabel(source.kind, source.completed)
    if (remaining <= 0) {
      blocks.push(`### [${label}] ${source.title} — (분량 제한으로 내용 생략)`)
      continue
    }
    let block: string
    if (source.type === 'folder') {
      const listed = Math.min(source.items.length, ATTACH_FOLDER_MAX_ITEMS)
      const more = source.totalCount > listed ? ` 중 최근 수정된 ${listed}개 수록` : ''
      const digest = folderDigest(source.items, Math.min(ATTACH_FOLDER_CHARS, remaining))
      block = `### [폴더] ${source.title} — 하위 폴더 포함 ${source.totalCount}개${more}\n${digest || '(비어 있음)'}`
    } else {
      const known = [`id: ${source.id}`, source.folderPath ? `폴더: ${source.folderPath}` : ''].filter(Boolean).join(', ')
      block = `### [${label}] ${source.title} (${known})\n${clipped(source.content, Math.min(ATTACH_ITEM_CHARS, remaining))}`
    }
    remaining -= block.length
    blocks.push(block)
  }
  return `${ATTACH_HEADER}\n\n${blocks.join('\n\n')}`
}
