/// The data facade: the front end's one entry for reading and changing folders, cards, their links,
/// search cards and settings. Each change lands in the database first and is then written through
/// to the vault; a failed file write is logged and never undoes the change.
import { addCrossLink, addProjectDep, removeCrossLink, removeProjectDep, upsertCrossLinkPosition } from './facade/linkOps'
import { createProjectItem, deleteProjectItem, getProjectItem, getProjectItems, moveProjectItems, updateProjectItem,
  updateProjectItemPositions } from './facade/itemOps'
import { getProjects } from './facade/projectList'
import { countProjectItemsDeep, createProject, deleteProject, updateProject } from './facade/projectOps'
import { searchProjectItems } from './facade/searchOps'
import { deleteItemSearchCard, getItemSearchCards, saveItemSearchCards } from './facade/searchCardOps'
import { itemIndex, meetingSearch, noteGeneration, type MeetingCard, type MeetingProgress, type MeetingSearchInput } from './ports/assistantServices'
import { workIntegrations } from './ports/workIntegrations'
import { getAppSettings, updateAppSettings } from './settings/settingsStore'

export type { ExternalItem, ItemBase, ItemInput, PositionEntry, ProjectItems } from './facade/itemOps'
export type { ProjectInput } from './facade/projectOps'
export type { SearchCardInput } from './facade/searchCardOps'
export type { CardSource, MeetingCard, MeetingDetail, MeetingProgress, MeetingSearchInput, MeetingSearchResult } from './ports/assistantServices'
export type { SearchRequest, SearchResult } from './facade/searchOps'
export type { DepObject, ItemObject, ProjectObject, SearchCardObject } from './rows/rowMappers'

/// Integrity errors are English ("Item 5 not found"); refusals meant for the user are Korean.
export const api = {
  getProjectItem,
  getProjects,
  createProject,
  updateProject,
  deleteProject,
  countProjectItemsDeep,
  searchProjectItems,
  getProjectItems,
  createProjectItem,
  updateProjectItem,
  updateProjectItemPositions,
  moveProjectItems,
  deleteProjectItem,
  addProjectDep,
  removeProjectDep,
  addCrossLink,
  removeCrossLink,
  upsertCrossLinkPosition,
  getItemSearchCards,
  saveItemSearchCards,
  deleteItemSearchCard,
  searchMeetingKeywords: (input: MeetingSearchInput, onCard?: (card: MeetingCard) => void, onProgress?: (event: MeetingProgress) => void) =>
    meetingSearch.current.runMeetingSearch(input, onCard, onProgress),
  searchMeetingDetail: (request: { keyword: string; query: string }) =>
    meetingSearch.current.runMeetingSearchDetail(request.keyword, request.query),
  organizeMeetingNotes: (text: string, instruction?: string, options?: { generateTitle?: boolean }) =>
    noteGeneration.current.organizeMeetingNotes(text, instruction, options),
  generateTodoChecklist: (text: string) => noteGeneration.current.generateTodoChecklist(text),
  generateNoteTitle: (text: string) => noteGeneration.current.generateNoteTitle(text),
  composeDailyReport: (userText: string, day?: Date) => workIntegrations.current.composeDailyReport(userText, day),
  queueItemReindex: async (itemId: number) => itemIndex.current.queueItemReindex(itemId),
  getAppSettings,
  updateAppSettings,
}

export type Api = typeof api
