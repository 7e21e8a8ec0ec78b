/// list_app_todos: the app's own todo panel read for the model: the global todos and the checklists
/// of folders' todo cards, narrowed by folder, completion and due date. Read only.
import type { ItemObject } from '../../../data/rows/rowMappers'
import { listAllTodoFolders, listFolderTodoCards, listInboxTodos, listTodoFoldersWithRemaining, type TodoFolderEntry } from '../../../data/todos/todoOps'
import type { TodoCardView } from '../../../data/todos/todoViews'
import { INBOX_FOLDER_TITLE } from '../../../data/vaultNames'
import type { ChatTool, ToolResult } from '../chatTool'
import { argString } from '../toolArgs'
import { badDateMessage, isDayText } from './toolDates'

export const MAX_LINES = 30
const CARD_ROWS = 12
export const DETAIL_SNIPPET_LEN = 100

interface SubItem {
  text: string
  checked: boolean
  due: string | null
}

interface TodoEntry {
  itemId: number
  folder: string
  title: string
  due: string | null
  completed: boolean
  detail: string
  subItems: SubItem[]
}

function snippet(text: string): string {
  const collapsed = text.replace(/\s+/g, ' ').trim()
  return collapsed.length > DETAIL_SNIPPET_LEN ? `${collapsed.slice(0, DETAIL_SNIPPET_LEN)}…` : collapsed
}

function inboxEntry(item: ItemObject): TodoEntry {
  return {
    itemId: item.id,
    folder: INBOX_FOLDER_TITLE,
    title: item.title.trim() || '(제목 없음)',
    due: item.due_date,
    completed: item.completed,
    detail: snippet(item.content),
    subItems: [],
  }
}

function cardEntry(card: TodoCardView, path: string): TodoEntry {
  return {
    itemId: card.item.id,
    folder: path,
    title: card.title,
    due: card.item.due_date,
    completed: card.item.completed,
    detail: '',
    subItems: card.items.map((item) => {
      const [first, ...rest] = item.text.split('\n')
      const more = snippet(rest.join('\n'))
      return { text: more ? `${first} — ${more}` : first, checked: item.checked, due: item.due }
    }),
  }
}

async function folderEntries(folders: readonly TodoFolderEntry[], showCompleted: boolean): Promise<TodoEntry[]> {
  const lists = await Promise.all(folders.map((folder) => listFolderTodoCards(folder.id)))
  return lists.flatMap((cards, index) => [...cards.open, ...(showCompleted ? cards.done : [])].map((card) => cardEntry(card, folders[index].path)))
}

async function inboxEntries(showCompleted: boolean): Promise<TodoEntry[]> {
  const { open, done } = await listInboxTodos()
  return [...open, ...(showCompleted ? done : [])].map(inboxEntry)
}

const compared = (text: string) => text.trim().toLocaleLowerCase()

function matchFolders(folders: readonly TodoFolderEntry[], name: string): TodoFolderEntry[] {
  const query = compared(name)
  const exact = folders.filter((folder) => compared(folder.name) === query)
  if (exact.length > 0) return exact
  return folders.filter((folder) => compared(folder.name).includes(query) || compared(folder.path).includes(query))
}

// The entry as it stands on or before the day: whole when it is due itself, else with its due sub-items.
function dueBy(entry: TodoEntry, day: string): TodoEntry | null {
  if (entry.due && entry.due <= day) return entry
  const subItems = entry.subItems.filter((item) => item.due && item.due <= day)
  return subItems.length > 0 ? { ...entry, subItems } : null
}

const dueTag = (due: string | null) => (due ? ` (마감 ${due})` : '')

function entryLines(entry: TodoEntry): string[] {
  let head = `- [itemId=${entry.itemId}] ${entry.folder} › ${entry.title}${dueTag(entry.due)}`
  if (entry.completed) head += ' (완료)'
  if (entry.detail) head += ` — ${entry.detail}`
  return [head, ...entry.subItems.map((item) => `  - [${item.checked ? 'x' : ' '}] ${item.text}${dueTag(item.due)}`)]
}

async function run(args: Record<string, unknown>, ctx: Parameters<ChatTool['run']>[1]): Promise<ToolResult> {
  const scope = argString(args, 'scope') || 'all'
  const showCompleted = args.showCompleted === true || args.showCompleted === 'true'
  const dueUntil = argString(args, 'dueUntil')
  if (dueUntil && !isDayText(dueUntil)) return { content: badDateMessage('dueUntil', dueUntil) }
  ctx.onProgress('할일 조회 중')

  let label: string
  let entries: TodoEntry[]
  if (scope === 'folder') {
    const name = argString(args, 'folder')
    const matched = matchFolders(await listAllTodoFolders(), name)
    if (matched.length === 0) {
      const remaining = await listTodoFoldersWithRemaining()
      const hint = remaining.length
        ? `남은 할일이 있는 폴더: ${remaining.map((folder) => folder.path).join(', ')}. 이 중 하나로 다시 조회하거나 사용자에게 확인하라.`
        : '남은 할일이 있는 폴더가 없다. 지어내지 마라.'
      return { content: `'${name}' 폴더를 찾지 못했다. ${hint}` }
    }
    label = matched.map((folder) => folder.path).join(', ')
    entries = await folderEntries(matched, showCompleted)
  } else {
    label = scope === 'inbox' ? '전역 할일' : '전체'
    entries = await inboxEntries(showCompleted)
    if (scope !== 'inbox') entries.push(...(await folderEntries(await listTodoFoldersWithRemaining(), showCompleted)))
  }
  if (dueUntil) entries = entries.map((entry) => dueBy(entry, dueUntil)).filter((entry): entry is TodoEntry => entry !== null)

  const condition = [showCompleted ? '완료 포함' : '미완료', ...(dueUntil ? [`마감 ${dueUntil}까지`] : [])].join(', ')
  if (entries.length === 0) return { grounded: true, content: `앱 할일(${label}, ${condition})에 해당 항목이 없다. 할일을 지어내지 마라.` }

  const lines: string[] = []
  let shown = 0
  for (const entry of entries) {
    const more = entryLines(entry)
    if (shown > 0 && lines.length + more.length > MAX_LINES) break
    lines.push(...more)
    shown++
  }
  if (shown < entries.length) lines.push(`(총 ${entries.length}건 중 ${shown}건만 표시 — 나머지가 필요하면 폴더·마감 조건을 좁혀 다시 조회하라)`)
  const content = [
    `앱 할일(${label}, ${condition}) ${entries.length}건:`,
    ...lines,
    '이 목록이 곧 조회 결과다. 여기 없는 할일을 지어내지 마라. 항목을 열어 보여주려면 itemId를 open_app_screen(screen=note, note_id)에 그대로 넘겨라.',
  ].join('\n')
  const rows = entries.slice(0, CARD_ROWS).map((entry) => ({
    label: `${entry.completed ? '✓ ' : ''}${entry.title}`,
    value: [entry.folder, ...(entry.due ? [`마감 ${entry.due}`] : [])].join(' · '),
  }))
  return { grounded: true, content, card: { kind: 'rows', title: `앱 할일 · ${label} · ${entries.length}건`, rows } }
}

export const listAppTodosTool: ChatTool = {
  name: 'list_app_todos',
  description: [
    '이 앱의 할일 패널(상단 할일 아이콘)에 있는 할일을 조회한다: 전역 할일과 폴더 할일 카드의 체크리스트 항목·마감일("내 할일 뭐 남았어", "오늘 마감 할일", "○○ 폴더 할일 보여줘").',
    '조회 전용 — 추가는 create_note, 완료·수정은 앱의 할일 패널에서 한다. 구글 계정의 할 일(Google Tasks)은 list_google_tasks, 메모 내용 검색은 search_notes를 쓴다.',
  ].join(' '),
  parameters: {
    type: 'object',
    properties: {
      scope: {
        type: 'string',
        enum: ['all', 'inbox', 'folder'],
        description: 'all=전역 할일과 남은 할일이 있는 모든 폴더(기본), inbox=전역 할일만, folder=folder로 지정한 폴더',
      },
      folder: { type: 'string', description: 'scope=folder일 때 폴더 이름(일부만 써도 된다)' },
      showCompleted: { type: 'boolean', description: '완료한 항목도 포함할지(기본 미완료만)' },
      dueUntil: { type: 'string', description: '이 날짜(YYYY-MM-DD)까지 마감인 항목만' },
    },
  },
  run,
}
