/// The workspace's larger parts, each in a chunk of its own: the board with its card editor (and the
/// whole editing engine), the settings page, the company integration page, the chat with its tools,
/// and the pages, panel and dialog that open only on request (the manual, the shared notes, the Notion
/// panel, the request dialog).
import type { TaskBoardViewProps } from './board/TaskBoardView'
import { requestChatOpen } from './chat/chatOpenRequest'
import { ChatLauncher } from './chat/ChatLauncher'
import type { TaskChatWidgetProps } from './chat/TaskChatWidget'
import { withChatTools } from './chat/withChatTools'
import type { QorIntegrationPageProps } from './company/QorIntegrationPage'
import type { FeedbackModalProps } from './feedback/FeedbackModal'
import { afterNextPaint } from './kit/afterPaint'
import type { ManualPageProps } from './manual/ManualPage'
import type { NotionSidePanelProps } from './notion/NotionSidePanel'
import { preloadablePart } from './preloadablePart'
import type { SettingsPageProps } from './settings/SettingsPage'
import type { SharedNotesPageProps } from './share/SharedNotesPage'

const LOADING = <div className="task-view-empty">불러오는 중...</div>

export const boardPart = preloadablePart<TaskBoardViewProps>(
  'board',
  () => import('./board/TaskBoardView').then((module) => module.TaskBoardView),
  LOADING,
)

export const settingsPart = preloadablePart<SettingsPageProps>(
  'settings',
  () => import('./settings/SettingsPage').then((module) => module.SettingsPage),
  LOADING,
)

export const integrationPart = preloadablePart<QorIntegrationPageProps>(
  'integrations',
  () => import('./company/QorIntegrationPage').then((module) => module.QorIntegrationPage),
  LOADING,
)

export const manualPart = preloadablePart<ManualPageProps>('manual', () => import('./manual/ManualPage').then((module) => module.ManualPage), LOADING)

export const sharedNotesPart = preloadablePart<SharedNotesPageProps>(
  'shared notes',
  () => import('./share/SharedNotesPage').then((module) => module.SharedNotesPage),
  LOADING,
)

// A dialog: nothing in its place until it arrives.
export const feedbackPart = preloadablePart<FeedbackModalProps>('feedback', () => import('./feedback/FeedbackModal').then((module) => module.FeedbackModal), null)

// A closed side panel shows nothing, so nothing stands in its place.
export const notionPart = preloadablePart<NotionSidePanelProps>('notion', () => import('./notion/NotionSidePanel').then((module) => module.NotionSidePanel), null)

/// The chat's launcher as the chat draws it while closed; a click opens the chat once it arrives.
function ChatLauncherStandIn() {
  const open = () => {
    requestChatOpen()
    chatPart.preload().catch(() => undefined)
  }
  return (
    <div className="task-chat-widget">
      <ChatLauncher open={false} onClick={open} />
    </div>
  )
}

export const chatPart = preloadablePart<TaskChatWidgetProps>(
  'chat',
  () => withChatTools(() => import('./chat/TaskChatWidget')).then((module) => module.TaskChatWidget),
  <ChatLauncherStandIn />,
)

/// Loads every part in the background, so that the first opening of each shows it at once. Called
/// once the first screen is on display; failures are left to the part's own render to meet.
export function preloadWorkspaceParts(): void {
  for (const part of [boardPart, settingsPart, integrationPart, manualPart, sharedNotesPart, feedbackPart, notionPart, chatPart]) part.preload().catch(() => undefined)
}

/// Preloads the parts once the frame being prepared now has been painted and the page is idle: parsing
/// their chunks sooner would hold up that frame. Gives the function that cancels it.
export function preloadWorkspacePartsAfterPaint(): () => void {
  let idle: number | undefined
  // After the frame, not in it; then at the page's first idle moment where the engine tells it.
  const cancelPaintWait = afterNextPaint(() => {
    if (typeof requestIdleCallback === 'function') idle = requestIdleCallback(preloadWorkspaceParts, { timeout: 1000 })
    else preloadWorkspaceParts()
  })
  return () => {
    cancelPaintWait()
    if (idle !== undefined) cancelIdleCallback(idle)
  }
}
