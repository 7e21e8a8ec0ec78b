/// create_note: a memo or todo the model writes from the conversation, saved into the named folder
/// or "AI 메모", the folder made when it is missing.
import { api } from '../../../data/api'
import type { ChatTool, CreatedItem, ToolResult } from '../chatTool'
import { resolveOrCreateFolder } from '../chatFolders'
import { argString } from '../toolArgs'

const TITLE_CHARS = 80
const TITLE_FROM_CONTENT_CHARS = 30

async function run(args: Record<string, unknown>, ctx: Parameters<ChatTool['run']>[1]): Promise<ToolResult> {
  const content = argString(args, 'content')
  if (!content) return { content: '본문이 비어 있어 저장하지 않았다. 어떤 내용을 저장할지 사용자에게 짧게 되물어라.' }
  const kind = argString(args, 'kind') === 'todo' ? 'todo' : 'memo'
  const title = argString(args, 'title').slice(0, TITLE_CHARS) || content.slice(0, TITLE_FROM_CONTENT_CHARS).trim()
  ctx.onProgress('메모 저장 중')
  const folder = await resolveOrCreateFolder(argString(args, 'folder') || null)
  const item = await api.createChatItem(folder.id, kind, title, content)
  ctx.onDataChanged?.()
  const saved: CreatedItem = { id: item.id, project_id: item.project_id, kind: item.kind, title: item.title, project_name: folder.name }
  const noun = kind === 'todo' ? '할일' : '메모'
  return {
    content: `'${folder.name}' 폴더에 ${noun} '${item.title}'을(를) 저장했어요.${folder.created ? ' 폴더가 없어서 새로 만들었어요.' : ''}`,
    terminal: true,
    card: { kind: 'created', data: { folders: folder.created ? [{ id: folder.id, name: folder.name }] : [], items: [saved] } },
  }
}

export const createNoteTool: ChatTool = {
  name: 'create_note',
  description: [
    '"메모 작성해줘", "적어줘", "메모로 저장해줘", "할일로 추가해줘" 같은 요청에 새 메모나 할일을 저장한다.',
    '본문은 대화·웹 결과·첨부를 바탕으로 직접 작성해 넘긴다. 기존 메모의 수정·삭제·이동은 지원하지 않으므로 이 도구로 시도하지 마라.',
  ].join(' '),
  parameters: {
    type: 'object',
    properties: {
      title: { type: 'string', description: '내용을 대표하는 20자 이내의 한국어 제목' },
      content: {
        type: 'string',
        description: '마크다운 본문. 사용자가 불러 준 내용은 바꾸지 않고 그대로, 웹 결과에서 온 사실은 마크다운 링크로 출처를 단다. 없는 내용을 지어내지 마라.',
      },
      kind: { type: 'string', enum: ['memo', 'todo'], description: '메모(memo) 또는 할일(todo). 기본 memo' },
      folder: { type: 'string', description: "사용자가 폴더를 말했을 때만. 조사와 '폴더'라는 말은 빼고 넘긴다. 없는 폴더는 새로 만든다." },
    },
    required: ['title', 'content'],
  },
  run,
}
