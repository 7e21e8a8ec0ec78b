/// The phone's app in a chunk of its own, so that the desktop never parses it. The boot loads it
/// before the first render on phones, so it renders at once there, with the chat's tools in.
import { withChatTools } from '../ui/chat/withChatTools'
import { preloadablePart } from '../ui/preloadablePart'

export const mobilePart = preloadablePart<object>('phone', () => withChatTools(() => import('../mobile/MobileApp')).then((module) => module.MobileApp), null)
