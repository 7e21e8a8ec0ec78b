/// What the chat tools ask of the workspace's own features (the help manual, the public holidays,
/// the theme), which live in the views' layer and are handed over at boot.
import { createPort } from '../../data/ports/port'

/// A section of the manual found for a topic.
export interface ManualSectionHit {
  chapterNo: number
  chapterTitle: string
  /// "" for a chapter without sections.
  sectionName: string
  text: string
}

export interface ChatAppServices {
  /// The manual's sections for the topic, best first.
  searchManual(topic: string): ManualSectionHit[]
  /// The excerpt of the chapters (at most two, within the manual budget), given by `sectionNames`
  /// where a chapter is long, followed by the catalogue.
  manualContext(chapterNos: readonly number[], sectionNames: readonly string[]): string
  /// One line per chapter, for the tool's description and the "nothing found" answer.
  manualCatalog(): string
  /// Where the user opens the manual by hand.
  helpEntry: string
  /// Date to holiday names for the year; an empty map when the year is unavailable. Never rejects.
  holidays(year: number): Promise<Map<string, string>>
  /// Puts the theme and markdown colours of the settings on the page.
  applyTheme(settings: Readonly<Record<string, string | undefined>>): void
}

// Until the workspace hands its features over there is no manual, no holiday data and no page theme.
export const chatAppServices = createPort<ChatAppServices>({
  searchManual: () => [],
  manualContext: () => '',
  manualCatalog: () => '',
  helpEntry: '',
  holidays: async () => new Map(),
  applyTheme: () => undefined,
})
