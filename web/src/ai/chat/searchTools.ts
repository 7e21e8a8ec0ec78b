/// The tools that bring facts into a turn: the user's notes, a web search and one web page.
import { registerChatTools } from './chatToolRegistry'
import { fetchUrlTool } from './tools/fetchUrlTool'
import { searchNotesTool } from './tools/searchNotesTool'
import { searchWebTool } from './tools/searchWebTool'

/// Registers search_notes, search_web and fetch_url; returns the function that removes them.
export function registerSearchTools(): () => void {
  return registerChatTools([searchNotesTool, searchWebTool, fetchUrlTool])
}
