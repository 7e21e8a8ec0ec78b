/// ask_user_options: clickable readings of an ambiguous request; picking one asks again.
import { listOfTextRecords, type ChatTool, type ToolResult } from '../chatTool'
import { argString } from '../toolArgs'

export const MAX_OPTIONS = 4

function usableOptions(value: unknown): { label: string; query: string }[] {
  const options: { label: string; query: string }[] = []
  for (const entry of Array.isArray(value) ? value : []) {
    if (typeof entry !== 'object' || entry === null) continue
    const label = argString(entry as Record<string, unknown>, 'label')
    const query = argString(entry as Record<string, unknown>, 'query')
    if (!label || !query || options.some((option) => option.query === query)) continue
    options.push({ label, query })
  }
  return options.slice(0, MAX_OPTIONS)
}

async function run(args: Record<string, unknown>): Promise<ToolResult> {
  const options = usableOptions(args.options)
  if (options.length < 2) return { content: '쓸 만한 선택지가 2개 미만이라 표시하지 않았다. 선택지 없이 직접 짧게 되물어라.' }
  return { content: argString(args, 'message') || '어떤 것을 찾으시는지 선택해 주세요.', terminal: true, card: { kind: 'options', data: options } }
}

export const askUserOptionsTool: ChatTool = {
  name: 'ask_user_options',
  description:
    '사용자의 요청이 여러 가지로 해석될 수 있을 때 클릭할 수 있는 선택지를 보여준다. 고른 선택지의 query로 다시 찾는다. 해석이 하나로 분명하면 이 도구를 쓰지 말고 그냥 그대로 처리하라.',
  parameters: {
    type: 'object',
    properties: {
      message: { type: 'string', description: '선택지 위에 보여 줄 한 문장' },
      options: listOfTextRecords(`선택지 2~${MAX_OPTIONS}개`, {
        label: '사용자에게 보여 줄 해석',
        query: '이 선택지를 고르면 다시 찾을 검색어나 주제',
      }),
    },
    required: ['message', 'options'],
  },
  run,
}
