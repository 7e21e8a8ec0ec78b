/// create_folder: a new top-level folder, unless one of that name is already there.
import type { ChatTool, ToolResult } from '../chatTool'
import { createChatFolder, findFolderByName } from '../chatFolders'
import { argString } from '../toolArgs'

const FOLDER_NAME_CHARS = 50

async function run(args: Record<string, unknown>, ctx: Parameters<ChatTool['run']>[1]): Promise<ToolResult> {
  const name = argString(args, 'name').slice(0, FOLDER_NAME_CHARS)
  if (!name) return { content: '폴더 이름이 비어 있어 만들지 않았다. "회의록 폴더 만들어줘"처럼 이름을 알려 달라고 사용자에게 되물어라.' }
  const existing = await findFolderByName(name, { exact: true })
  if (existing) {
    return {
      content: `'${name}' 폴더가 이미 있어요.`,
      terminal: true,
      card: { kind: 'created', data: { folders: [{ id: existing.id, name: existing.name, existed: true }], items: [] } },
    }
  }
  ctx.onProgress(`'${name}' 폴더 생성 중`)
  const folder = await createChatFolder(name)
  ctx.onDataChanged?.()
  return { content: `'${name}' 폴더를 만들었어요.`, terminal: true, card: { kind: 'created', data: { folders: [{ id: folder.id, name: folder.name }], items: [] } } }
}

export const createFolderTool: ChatTool = {
  name: 'create_folder',
  description:
    '사용자가 폴더를 만들어 달라고 할 때 새 폴더를 만든다. 메모를 어떤 폴더에 저장하려는 것이면 이 도구 대신 create_note의 folder 인자를 쓴다(없는 폴더는 거기서 자동으로 만들어진다).',
  parameters: {
    type: 'object',
    properties: { name: { type: 'string', description: "폴더 이름. 조사와 '폴더'라는 말은 빼고 넘긴다." } },
    required: ['name'],
  },
  run,
}
