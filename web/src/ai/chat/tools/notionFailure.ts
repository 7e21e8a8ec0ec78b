/// Notion's sign-in and protocol failures as the Notion tools answer them.
import { NotionAuthError } from '../../../integrations/notion/notionAuth'
import { NotionMcpError } from '../../../integrations/notion/notionMcp'
import type { ChatTool } from '../chatTool'
import { answeringFailures } from './serviceFailure'

export const notionFailure = (message: string) => `노션에서 가져오지 못했다. 사유: ${message} 이 사유를 사용자에게 그대로 알리고, 성공한 것처럼 말하지 마라.`

export const answeringNotionFailures = (run: ChatTool['run']): ChatTool['run'] => answeringFailures([NotionAuthError, NotionMcpError], notionFailure, run)
