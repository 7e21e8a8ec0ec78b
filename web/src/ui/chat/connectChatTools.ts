/// The chat's tools and the workspace services they use, registered once per page load by whoever
/// first loads the chat (the workspace's chat chunk, or the phone's app before its first render).
import { registerAppTools } from '../../ai/chat/appTools'
import { registerGoogleNotionTools } from '../../ai/chat/googleNotionTools'
import { registerSearchTools } from '../../ai/chat/searchTools'
import { registerWorkTools } from '../../ai/chat/workTools'
import { provideChatAppServices } from './provideChatAppServices'

let connected = false

/// Registers every tool family and hands the tools the manual, holidays and theme; later calls do
/// nothing. The registrations stay for the page's life.
export function connectChatTools(): void {
  if (connected) return
  connected = true
  registerSearchTools()
  registerAppTools()
  registerGoogleNotionTools()
  registerWorkTools()
  provideChatAppServices()
}
