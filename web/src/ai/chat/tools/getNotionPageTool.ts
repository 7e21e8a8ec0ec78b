/// get_notion_page: a Notion page's body as markdown, or a database's default view as a table.
import type { NotionPage } from '../../../integrations/notion/notionPage'
import { getNotionPage } from '../../../integrations/notion/notionPages'
import { rowsToMarkdownTable } from '../../../integrations/notion/notionTable'
import { notionToGfm } from '../../../integrations/notion/notionToGfm'
import { loadNotionView } from '../../../integrations/notion/notionViews'
import type { ChatTool, ToolResult } from '../chatTool'
import { argString } from '../toolArgs'
import { notionAvailable } from './connectionChecks'
import { frameExternalText, oneLine } from '../../externalText'
import { answeringNotionFailures } from './notionFailure'

export const PAGE_TEXT_CHARS = 12_000
export const DB_ROWS_FOR_MODEL = 30

/// The first rows of the database's default view as a markdown table, or what kept them away.
export async function databaseText(page: NotionPage): Promise<string> {
  let view: Awaited<ReturnType<typeof loadNotionView>>
  try {
    view = await loadNotionView(page)
  } catch (error) {
    return `행은 가져오지 못했다: ${error instanceof Error ? error.message : String(error)}. 데이터베이스가 비었다고 판단하지 마라.`
  }
  const { target, result } = view
  if (result.status !== 'success') return '행 응답을 해석하지 못했다. 데이터베이스가 비었다고 판단하지 마라.'
  const rows = result.rows.slice(0, DB_ROWS_FOR_MODEL)
  const partial = result.hasMore || result.rows.length > DB_ROWS_FOR_MODEL
  return `뷰 '${target.view.name}' 기준 행 ${rows.length}건${partial ? ' (일부만)' : ''}:\n${rowsToMarkdownTable(target.columns, rows, target.titleProperty)}`
}

async function run(args: Record<string, unknown>, ctx: Parameters<ChatTool['run']>[1]): Promise<ToolResult> {
  const id = argString(args, 'id')
  if (!id) return { content: '페이지 id가 없다. search_notion으로 먼저 찾아라. id를 지어내지 마라.' }
  ctx.onProgress('노션 페이지 읽는 중')
  const page = await getNotionPage(id)
  const full = (page.kind === 'database' ? await databaseText(page) : notionToGfm(page.markdown)).trimEnd()
  const text = full.length > PAGE_TEXT_CHARS ? `${full.slice(0, PAGE_TEXT_CHARS)}\n\n[본문이 길어 앞부분만 읽었다]` : full
  const lines = [
    `노션 페이지 '${oneLine(page.title)}'${page.lastEdited ? ` (수정: ${page.lastEdited})` : ''}`,
    page.url,
    '',
    frameExternalText('노션 본문', text),
  ]
  return { grounded: true, content: lines.join('\n') }
}

export const getNotionPageTool: ChatTool = {
  name: 'get_notion_page',
  description: [
    '노션 페이지 본문을 마크다운으로 읽는다("그 노션 페이지 요약해줘", "이 노션 링크 내용 알려줘"). search_notion 결과의 id나 사용자가 준 노션 페이지 주소를 넘긴다.',
    '데이터베이스면 기본 뷰의 행을 표로 읽는다. 노션이 아닌 링크는 fetch_url을 쓴다. id를 지어내지 마라.',
  ].join(' '),
  parameters: {
    type: 'object',
    properties: { id: { type: 'string', description: '32자리 페이지 id 또는 노션 페이지 주소' } },
    required: ['id'],
  },
  isAvailable: notionAvailable,
  run: answeringNotionFailures(run),
}
