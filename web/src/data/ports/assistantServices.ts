/// What the data facade hands to the AI assistant's index, summaries and generators.
import { createPort, unavailable } from './port'

export interface ItemIndexService {
  /// Schedules a background re-index of the card.
  queueItemReindex(itemId: number): void
}

export interface FolderSummaryService {
  /// Requests a refresh of the folder's AI summary.
  queueFolderSummary(folderId: number): Promise<void>
  /// Deletes the summary files of deleted folders.
  deleteFolderSummaries(folderUids: string[]): Promise<void>
}

/// What a live search of a memo looks at: its text, the cursor (null: the whole text) and the
/// keywords the user has already been shown, which are not searched again.
export interface MeetingSearchInput {
  content: string
  cursor: number | null
  shown_keywords: string[]
}

export interface CardSource {
  title: string
  url: string
}

/// One summarised web search of a keyword.
export interface MeetingCard {
  kind: 'word'
  keyword: string
  title: string
  summary: string
  sources: CardSource[]
  query: string
}

export type MeetingProgress =
  | { stage: 'llm'; excerpt: string }
  | { stage: 'search'; keywords: string[] }
  | { stage: 'done'; note: string | null }

export interface MeetingSearchResult {
  cards: MeetingCard[]
  /// The keywords that produced a card.
  searched_keywords: string[]
  /// Why nothing could run, or null.
  error: string | null
  /// The distinct partial failures.
  errors: string[]
}

export interface MeetingDetail {
  title: string
  summary: string
  sources: CardSource[]
  error: string | null
}

export interface MeetingSearchService {
  runMeetingSearch(input: MeetingSearchInput, onCard?: (card: MeetingCard) => void, onProgress?: (event: MeetingProgress) => void): Promise<MeetingSearchResult>
  runMeetingSearchDetail(keyword: string, query: string): Promise<MeetingDetail>
}

/// An organised note; `title` is "" when none was wanted or none could be made.
export interface OrganizedNote {
  content: string
  title: string
}

/// A generated todo list: a title and 1 to 20 distinct entries.
export interface GeneratedTodoList {
  title: string
  items: string[]
}

export interface NoteGenerationService {
  organizeMeetingNotes(text: string, instruction?: string, options?: { generateTitle?: boolean }): Promise<OrganizedNote>
  generateTodoChecklist(text: string): Promise<GeneratedTodoList>
  generateNoteTitle(text: string): Promise<string>
}

// Without an index there is nothing to bring up to date.
export const itemIndex = createPort<ItemIndexService>({ queueItemReindex: () => undefined })

// Without summaries there is nothing to refresh or remove.
export const folderSummaries = createPort<FolderSummaryService>({
  queueFolderSummary: async () => undefined,
  deleteFolderSummaries: async () => undefined,
})

export const meetingSearch = createPort<MeetingSearchService>({
  runMeetingSearch: unavailable('회의 검색'),
  runMeetingSearchDetail: unavailable('회의 검색'),
})

export const noteGeneration = createPort<NoteGenerationService>({
  organizeMeetingNotes: unavailable('회의록 정리'),
  generateTodoChecklist: unavailable('할 일 생성'),
  generateNoteTitle: unavailable('제목 생성'),
})
