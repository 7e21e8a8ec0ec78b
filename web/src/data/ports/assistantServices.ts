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

export interface MeetingSearchService {
  runMeetingSearch(input: unknown, onCard?: unknown, onProgress?: unknown): Promise<unknown>
  runMeetingSearchDetail(keyword: unknown, query: unknown): Promise<unknown>
}

export interface NoteGenerationService {
  organizeMeetingNotes(...args: unknown[]): Promise<unknown>
  generateTodoChecklist(text: string): Promise<unknown>
  generateNoteTitle(text: string): Promise<unknown>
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
