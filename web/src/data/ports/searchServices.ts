/// What the data facade's search asks of the AI assistant and of the embeddings index.
import type { SearchRow } from '../search/itemSearch'
import { createPort } from './port'

/// A card the relevance check reads.
export interface RelevanceCandidate {
  id: number
  title: string
  content: string
}

export interface SearchAssistantService {
  /// The core keywords of a question with their translations; [] without AI.
  extractKeywords(text: string): Promise<string[]>
  /// Card id to relevance; null when no usable judgment came back.
  judgeSearchRelevance(question: string, items: RelevanceCandidate[]): Promise<Map<number, boolean> | null>
}

/// A card found by meaning, with its similarity from 0 to 1.
export interface SemanticHit extends SearchRow {
  created_at: string
  score: number
}

export interface SemanticSearchService {
  searchItemsSemantic(query: string, limit: number): Promise<SemanticHit[]>
}

// Without AI there are no extracted keywords and no judgment, so nothing is dropped.
export const searchAssistant = createPort<SearchAssistantService>({
  extractKeywords: async () => [],
  judgeSearchRelevance: async () => null,
})

// Until the embeddings index is connected nothing is found by meaning, and "rag" answers with fuzzy hits alone.
export const semanticSearch = createPort<SemanticSearchService>({ searchItemsSemantic: async () => [] })
