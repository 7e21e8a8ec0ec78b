/// Hands the embeddings index to the data facade: its search by meaning and the re-index after an edit.
import { itemIndex } from '../../data/ports/assistantServices'
import { semanticSearch } from '../../data/ports/searchServices'
import { queueItemReindex, searchItemsSemantic } from './embeddingsIndex'

export function connectEmbeddings(): () => void {
  const restoreSearch = semanticSearch.provide({ searchItemsSemantic })
  const restoreIndex = itemIndex.provide({ queueItemReindex })
  return () => {
    restoreIndex()
    restoreSearch()
  }
}
