/// The page's boot: runs once per page load, after every other module has been evaluated.
import { StrictMode } from 'react'
import { createRoot } from 'react-dom/client'
import { connectEmbeddings } from '../ai/embeddings/connectEmbeddings'
import { connectFolderSummaries } from '../ai/folderSummary/connectFolderSummaries'
import { connectNoteGeneration } from '../ai/noteGeneration/connectNoteGeneration'
import { connectImageDescriptions } from '../ai/imageDescription/connectImageDescriptions'
import { connectMeetingSearch } from '../ai/meetingSearch/connectMeetingSearch'
import { connectSearchAssistant } from '../ai/search/connectSearchAssistant'
import { connectSyncHooks } from '../data/sync/syncEngine'
import { connectVaultWatchControl } from '../data/vaultWatch'
import { installLinkClicks } from '../host/linkClicks'
import { provideCompanySession } from '../integrations/company/provideCompanySession'
import { provideGoogleCalendar } from '../integrations/google/googleCalendarService'
import { connectDailyReport } from '../ai/dailyReport/connectDailyReport'
import type { FirstScreenReads } from '../ui/workspace/firstScreenReads'
import { App } from './App'
import { applyAndroidEdge } from './androidEdge'
import { holdInputWhileStarting } from './inputHold'
import { mobilePart } from './mobilePart'
import { runStartupChain } from './startupChain'
import { STARTUP_STEPS } from './startupSteps'
import { setStartupStatus } from '../ui/kit/startupStatus'

/// Puts the root view on the screen, then starts the start-up chain without waiting for the first
/// render. The theme was already applied by the page's inline script, before the first paint.
/// `attachments` settles once the vault root for attachment addresses is known.
export async function boot(firstScreen: FirstScreenReads | null, attachments: Promise<void>): Promise<void> {
  applyAndroidEdge()
  installLinkClicks()
  let steps = STARTUP_STEPS
  // Phones show the root at once; the desktop waits for the vault root so links render mapped, and
  // for the first screen's answers so that it renders once, with them.
  if (firstScreen) {
    // The shell runs commands one at a time and the vault check's answers take the page a while to
    // sift: the check starts once the first screen shows.
    steps = { ...STARTUP_STEPS, reconcileVault: (release) => firstScreen.shown.then(() => STARTUP_STEPS.reconcileVault(release)) }
    await Promise.all([attachments, firstScreen.answered])
    // On phones the mobile splash screen removes it as soon as it mounts.
    document.getElementById('boot-splash')?.remove()
  } else {
    // The static splash stays up while the phone's chunk loads; a failed load is left to its render.
    await mobilePart.preload().catch(() => undefined)
  }
  const container = document.getElementById('root')
  if (!container) throw new Error('the page has no #root element')
  holdInputWhileStarting()
  connectVaultWatchControl()
  connectSyncHooks()
  connectSearchAssistant()
  connectEmbeddings()
  connectFolderSummaries()
  connectImageDescriptions()
  connectNoteGeneration()
  connectMeetingSearch()
  provideGoogleCalendar()
  provideCompanySession()
  connectDailyReport()
  createRoot(container).render(
    <StrictMode>
      <App />
    </StrictMode>,
  )
  void runStartupChain(steps, setStartupStatus)
}
