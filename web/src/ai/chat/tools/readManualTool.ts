/// read_manual: the chapters of the app's own help that answer a question about its features.
import { isUtilityConfigured } from '../../aiConfig'
import { judgeSearchRelevance } from '../../search/relevance'
import { chatAppServices, type ManualSectionHit } from '../appServices'
import type { ChatTool, ToolResult } from '../chatTool'
import { argString } from '../toolArgs'

function chapterNumbers(value: unknown): number[] {
  const list = Array.isArray(value) ? value : []
  return list.map((entry) => (typeof entry === 'string' ? Number(entry.trim()) : entry)).filter((entry): entry is number => Number.isInteger(entry))
}

function sectionNames(value: unknown): string[] {
  const list = Array.isArray(value) ? value : []
  return list.filter((entry): entry is string => typeof entry === 'string').map((entry) => entry.trim()).filter(Boolean)
}

const unique = <T,>(values: T[]) => [...new Set(values)]

// Drops the sections the relevance judge calls unrelated, unless that leaves none.
async function relevantSections(topic: string, hits: ManualSectionHit[]): Promise<ManualSectionHit[]> {
  if (hits.length <= 1 || !(await isUtilityConfigured())) return hits
  const judged = await judgeSearchRelevance(
    topic,
    hits.map((hit, index) => ({ id: index, title: `${hit.chapterTitle} > ${hit.sectionName || '(장 전체)'}`, content: hit.text })),
  )
  if (!judged) return hits
  const kept = hits.filter((_, index) => judged.get(index) !== false)
  return kept.length > 0 ? kept : hits
}

async function run(args: Record<string, unknown>, ctx: Parameters<ChatTool['run']>[1]): Promise<ToolResult> {
  const manual = chatAppServices.current
  const topic = argString(args, 'topic') || ctx.userText.trim()
  ctx.onProgress('도움말 찾는 중')
  const found = await relevantSections(topic, manual.searchManual(topic))
  const chapters = unique([...chapterNumbers(args.chapters), ...found.map((hit) => hit.chapterNo)])
  if (chapters.length === 0) {
    return {
      grounded: true,
      content: [
        '[앱 도움말 검색 결과 없음]',
        `도움말에서 관련 내용을 찾지 못했다. 없는 기능이나 단축키를 지어내지 마라. 아래 목록에 맞는 장이 있으면 chapters를 넣어 read_manual을 다시 호출하고, 없으면 ${manual.helpEntry}를 안내하라.`,
        '도움말 전체 장 목록:',
        manual.manualCatalog(),
      ].join('\n'),
    }
  }
  const sections = unique([...sectionNames(args.sections), ...found.map((hit) => hit.sectionName).filter(Boolean)])
  return { grounded: true, content: manual.manualContext(chapters, sections) }
}

export const readManualTool: ChatTool = {
  name: 'read_manual',
  // The catalogue comes from the workspace, handed over at boot, so it is read when the tools are offered.
  get description() {
    return [
      '이 앱 자체의 기능·사용법·설정 방법 질문에 공식 도움말의 관련 장을 읽는다("단축키 뭐 있어", "동기화 어떻게 해").',
      '방법을 확인한 뒤 그 동작을 다른 도구(설정 변경·화면 이동 등)로 대신할 수 있으면 안내로 끝내지 말고 이어서 그 도구를 호출해 실제로 수행한다.',
      '사용자의 메모 내용은 search_notes로 찾는다.',
      `도움말 장 목록:\n${chatAppServices.current.manualCatalog()}`,
    ].join(' ')
  },
  parameters: {
    type: 'object',
    properties: {
      topic: { type: 'string', description: '궁금한 기능이나 주제. 도움말 본문 검색에 쓴다.' },
      chapters: { type: 'array', items: { type: 'number' }, description: '질문과 가장 관련 있는 도움말 장 번호 1~2개 (설명의 장 목록 참고)' },
      sections: {
        type: 'array',
        items: { type: 'string' },
        description: '섹션이 나열된 긴 장에서만, 목록에 적힌 그대로의 섹션 제목 1~3개. 없으면 장 전체를 읽는다.',
      },
    },
    required: ['topic'],
  },
  run,
}
