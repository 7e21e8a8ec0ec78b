// Fake outside services for the end-to-end tests and the page's unit tests (as @fakes). A typical HTTPS fake:
//   const ca = createTestCa()
//   const sync = await startFakeServer({ hostname: 'sync.orvane.test', ca })
//   sync.on('GET', '/sync/v1/changes', { status: 200, body: '[]' })
//   const shell = await startShell({ env: outboundEnv(ca, [sync]) })
// The shell then reaches https://sync.orvane.test on the fake and trusts its certificate.
export { createTestCa, type ServerCertificate, type TestCa } from './testCa'
export { startFakeServer, streamEvents, type FakeServer, type Handler, type LoggedRequest, type ScriptedAnswer } from './fakeServer'
export {
  startFakeLlmServer,
  type ChatRequestLog,
  type FakeLlmServer,
  type LlmFault,
  type LlmMode,
  type LlmReply,
  type ReplyMatch,
} from './fakeLlmServer'
export { startFakeSyncServer, type FakeSyncServer, type StoredFile, type SyncAccount, type SyncChaos, type SyncFault } from './fakeSyncServer'
export {
  startFakeGoogle,
  GOOGLE_HOSTS,
  type FakeCalendar,
  type FakeEvent,
  type FakeGoogle,
  type FakeMessage,
  type FakeTask,
  type GoogleRequest,
} from './fakeGoogle'
export {
  startFakeShareServer,
  type FakeShareServer,
  type ShareFault,
  type StoredShare,
  type StoredShareFile,
} from './fakeShareServer'
export { BRAVE_HOST, BRAVE_PATH, startFakeBrave, type FakeBrave, type FakeBraveResult } from './fakeBrave'
export { longPageHtml, PAGE_TEXTS, PAGES_HOST, startFakePages, type FakePages } from './fakePages'
export { startSilentServer, type SilentServer } from './silentServer'
export {
  ECHO_HOSTS,
  MAKER_HOST,
  OFFICE_ADDRESS,
  OUTSIDE_ADDRESS,
  QORS_LOGIN_HOST,
  makeJwt,
  startFakeCompanyLogin,
  startFakeEcho,
  startFakeMakerServer,
  traceAnswer,
  type EchoBehaviour,
  type FakeCompanyLogin,
  type FakeEcho,
  type FakeMakerServer,
} from './fakeCompany'
export {
  BOARD_ALIASES,
  HISTORY_HOST,
  REQUEST_HOST,
  boardHost,
  startFakeBoardServers,
  startFakeHistory,
  startFakeRequestBoard,
  type BoardBehaviour,
  type FakeBoardServers,
  type FakeHistory,
  type FakeRequestBoard,
  type HistoryRecord,
} from './fakeCompanyReport'
export { makeTestRelease, type TestRelease } from './testRelease'
export {
  REALTIME_HOST,
  startFakeRealtimeServer,
  type FakeRealtimeServer,
  type RealtimeConnection,
  type RealtimeFrame,
} from './fakeRealtimeServer'

import type { TestCa } from './testCa'

/** The shell's environment for reaching fakes: the test CA trusted and each host name redirected. */
export function outboundEnv(ca: TestCa | undefined, targets: { connectTo: string }[]): Record<string, string> {
  const env: Record<string, string> = {}
  if (ca) env.ORVANE_EXTRA_CA = ca.certPath
  const connectTo = targets.map((target) => target.connectTo).filter(Boolean)
  if (connectTo.length > 0) env.ORVANE_CONNECT_TO = connectTo.join(',')
  return env
}
export {
  startFakeNotion,
  NOTION_MCP_HOST,
  type FakeNotion,
  type FakeNotionPage,
  type McpAnswerStyle,
  type McpFault,
  type NotionRequest,
} from './fakeNotion'
export {
  VAZ_SERVICE_HOST,
  VAZ_WEB_HOST,
  startFakeVazPortal,
  type FakeVazPortal,
  type SavedReport,
  type VazEmployee,
  type VazEncoding,
  type VazProfile,
} from './fakeVazPortal'
export { type FakeNotionDatabase, type FakeNotionView } from './fakeNotionDatabase'
export {
  WORK_API_HOST,
  startFakeWorkApi,
  type FakeWorkApi,
  type WorkApiAccount,
  type WorkApiAttendance,
  type WorkApiBooking,
  type WorkApiRoom,
} from './fakeWorkApi'
export {
  startFakeInhouse,
  type FakeInhouse,
  type InhouseEmployeeEntry,
  type InhouseEntry,
  type InhouseFile,
  type InhouseReply,
  type MultipartPart,
} from './fakeInhouse'
