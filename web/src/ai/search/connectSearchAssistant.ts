/// Hands the AI's keyword extraction and relevance check to the data facade's search.
import { searchAssistant } from '../../data/ports/searchServices'
import { judgeSearchRelevance } from './relevance'
import { extractKeywords } from './searchAnalysis'

export function connectSearchAssistant(): () => void {
  return searchAssistant.provide({ extractKeywords, judgeSearchRelevance })
}
