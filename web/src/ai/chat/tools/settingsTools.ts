/// get_settings and update_settings: the app's settings read and changed from the chat, within the
/// keys the chat may change.
import { getAppSettings } from '../../../data/settings/settingsStore'
import { listOfTextRecords, type ChatTool, type ToolResult } from '../chatTool'
import { applySettingsChanges, validateSettingsChanges, type SettingChangeRequest } from '../settings/settingsChanges'
import { buildSettingsContext, buildWritableCatalog } from '../settings/settingsContext'

export const getSettingsTool: ChatTool = {
  name: 'get_settings',
  description:
    '이 앱의 현재 설정 값을 조회한다("지금 테마 뭐야?", "동기화 켜져 있어?"). 설정 방법·기능 설명 질문은 read_manual을 쓰고, 값을 바꾸는 요청은 update_settings를 쓴다.',
  parameters: { type: 'object', properties: {} },
  run: async (_args, ctx) => {
    ctx.onProgress('설정 확인 중')
    return { content: buildSettingsContext(await getAppSettings()), grounded: true }
  },
}

function changeRequests(value: unknown): SettingChangeRequest[] {
  if (!Array.isArray(value)) return []
  return value
    .filter((entry): entry is Record<string, unknown> => typeof entry === 'object' && entry !== null)
    .map((entry) => ({ key: entry.key, value: entry.value }))
}

async function run(args: Record<string, unknown>, ctx: Parameters<ChatTool['run']>[1]): Promise<ToolResult> {
  const changes = changeRequests(args.changes)
  if (changes.length === 0) return { content: '변경할 항목이 비어 있다. 어떤 설정을 바꿀지 사용자에게 되물어라.' }
  ctx.onProgress('설정 변경 중')
  const { valid, rejected } = validateSettingsChanges(await getAppSettings(), changes)
  const reasons = rejected.map((rejection) => rejection.reason).join(' ')
  if (valid.length === 0) {
    return { content: `설정을 변경하지 못했다. 사유: ${reasons || '변경할 설정을 찾지 못했다.'} 이 사유를 사용자에게 그대로 설명하라.` }
  }
  const problems = await applySettingsChanges(valid)
  let content = `설정 ${valid.length}개를 변경했어요.`
  if (reasons) content += ` ${reasons}`
  if (problems.length > 0) content += ` (${problems.join(', ')})`
  return { content, terminal: true, card: { kind: 'settings', data: valid } }
}

export const updateSettingsTool: ChatTool = {
  name: 'update_settings',
  description: [
    '이 앱의 설정을 바꾼다("다크 모드로 바꿔줘", "검색 감도 민감하게 해줘"). 사용자에게 묻지 않고 바로 적용된다.',
    '보안·연결에 관한 키(API 키, 서버 주소, 동기화 키)는 바꿀 수 없다 — 동기화 켜기·끄기만 된다. 그 밖의 항목은 사용자가 설정 화면에서 직접 바꾸도록 안내하라.',
    '현재 값은 get_settings로 확인한다. 바꿀 수 있는 key와 값(정확히 이 형식으로):',
    buildWritableCatalog(),
  ].join('\n'),
  parameters: {
    type: 'object',
    properties: {
      changes: listOfTextRecords('바꿀 설정 목록', { key: '위 목록의 설정 key', value: '위 목록에 적힌 형식 그대로의 값' }),
    },
    required: ['changes'],
  },
  run,
}
