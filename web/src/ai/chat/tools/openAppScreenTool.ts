/// open_app_screen: moves the workspace to a screen, a folder's board or a card; navigation only.
import { api } from '../../../data/api'
import { getAppHost, type NavigateTarget } from '../../appHost'
import type { ChatTool, ToolResult } from '../chatTool'
import { argNumber, argString } from '../toolArgs'

const SCREENS = ['home', 'manual', 'settings', 'integration', 'folder', 'note', 'todos', 'notion', 'share'] as const
const PLAIN_SCREENS: readonly string[] = ['home', 'manual', 'todos', 'notion', 'share']
const MAX_NAMED_FOLDERS = 10

type Resolved = { target: NavigateTarget; label?: string } | { refusal: string }

async function folderTarget(name: string): Promise<Resolved> {
  if (!name) return { refusal: '열 폴더 이름이 없다. 사용자에게 어느 폴더인지 되물어라.' }
  const { projects } = await api.getProjects()
  const exact = projects.find((folder) => folder.name === name)
  if (exact) return { target: { kind: 'folder', folderId: exact.id } }
  const partial = projects.filter((folder) => folder.name.toLowerCase().includes(name.toLowerCase()))
  if (partial.length === 1) return { target: { kind: 'folder', folderId: partial[0].id } }
  const named = (partial.length > 0 ? partial : projects).slice(0, MAX_NAMED_FOLDERS).map((folder) => folder.name)
  return { refusal: `'${name}' 폴더를 특정하지 못했다. 현재 폴더: ${named.join(', ')}. 이 중 무엇인지 사용자에게 되물어라.` }
}

async function noteTarget(noteId: number | null): Promise<Resolved> {
  if (noteId === null || !Number.isInteger(noteId) || noteId <= 0) {
    return { refusal: '열 메모의 id가 없다. search_notes로 먼저 찾아 (id: 숫자) 값을 넘겨라. id를 지어내지 마라.' }
  }
  try {
    const card = await api.getProjectItem(noteId)
    return { target: { kind: 'note', noteId: card.id, projectId: card.project_id }, label: `'${card.title}' ${card.kind === 'todo' ? '할일' : '메모'}` }
  } catch {
    return { refusal: `id ${noteId}인 메모/할일을 찾지 못했다. 삭제됐을 수 있다.` }
  }
}

async function resolveTarget(args: Record<string, unknown>): Promise<Resolved> {
  const screen = argString(args, 'screen')
  if (PLAIN_SCREENS.includes(screen)) return { target: { kind: screen as 'home' } }
  if (screen === 'settings' || screen === 'integration') {
    const tab = argString(args, screen === 'settings' ? 'settings_tab' : 'integration_tab')
    return { target: tab ? { kind: screen, tab } : { kind: screen } }
  }
  if (screen === 'folder') return folderTarget(argString(args, 'folder'))
  if (screen === 'note') return noteTarget(argNumber(args, 'note_id'))
  return { refusal: `알 수 없는 screen이다: ${screen}.` }
}

async function run(args: Record<string, unknown>): Promise<ToolResult> {
  const host = getAppHost()
  if (!host) return { content: '이 환경에서는 화면 이동을 지원하지 않는다.' }
  const resolved = await resolveTarget(args)
  if ('refusal' in resolved) return { content: resolved.refusal }
  const outcome = host.navigate(resolved.target)
  if (!outcome.ok) return { content: `화면을 열지 못했다. 사유: ${outcome.reason} 이 사유를 사용자에게 알려라.` }
  return { content: `${resolved.label ?? outcome.label} 화면을 열었어요.`, terminal: true }
}

export const openAppScreenTool: ChatTool = {
  name: 'open_app_screen',
  description: [
    '이 앱의 화면을 연다("설정 열어줘", "홈으로 가줘", "도움말 보여줘", "할일 패널 열어줘", "그 폴더 열어줘", "그 메모 열어줘"). 이동 전용 — 정보 조회에는 쓰지 않는다.',
    '메모 내용은 search_notes로, 설정 값은 get_settings·update_settings로 다룬다. note_id는 검색 결과나 첨부에 나온 (id: 숫자)만 쓰고 추측하지 마라.',
  ].join(' '),
  parameters: {
    type: 'object',
    properties: {
      screen: { type: 'string', enum: [...SCREENS], description: '열 화면' },
      settings_tab: { type: 'string', enum: ['ai', 'format', 'sync', 'vault', 'update'], description: 'screen=settings일 때 열 탭' },
      integration_tab: {
        type: 'string',
        enum: ['qors', 'google', 'vaz', 'report', 'meetingRoom', 'workStatus', 'inhouseReq'],
        description: 'screen=integration일 때 열 화면',
      },
      folder: { type: 'string', description: 'screen=folder일 때 폴더 이름' },
      note_id: { type: 'number', description: 'screen=note일 때 검색 결과나 첨부의 (id: 숫자). 추측 금지' },
    },
    required: ['screen'],
  },
  isAvailable: async () => getAppHost() !== null,
  run,
}
