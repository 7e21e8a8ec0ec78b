/// Hands the workspace's manual, holidays and theme to the chat tools.
import { chatAppServices } from '../../ai/chat/appServices'
import { getHolidays } from '../../integrations/holidays'
import { ACTIVE_HELP_ENTRY, ACTIVE_MANUAL_CHAPTERS } from '../manual/manualChapters'
import { buildManualContext, MANUAL_BUDGET } from '../manual/manualContext'
import { searchManualSections } from '../manual/manualSearch'
import { chapterCatalog } from '../manual/manualSections'
import { applyTheme } from '../theme/theme'

export function provideChatAppServices(): () => void {
  return chatAppServices.provide({
    searchManual: (topic) => searchManualSections(topic),
    manualContext: (chapterNos, sectionNames) => buildManualContext(chapterNos, ACTIVE_MANUAL_CHAPTERS, MANUAL_BUDGET, ACTIVE_HELP_ENTRY, sectionNames),
    manualCatalog: () => chapterCatalog(),
    helpEntry: ACTIVE_HELP_ENTRY,
    holidays: getHolidays,
    applyTheme,
  })
}
